#pragma once
// What the bookmarks browser reads from and writes into a page's login forms,
// decided here from plain lists of the forms' input elements (the page script
// only reports them and applies the result).
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class TSocialAccount;

// One input element of a form, as the page has it.
struct TFormInput
{
    QString Type; // "text" for an input without a type
    QString Name;
    QString Id;
    QString Value;
};

struct TCapturedLogin
{
    QString UserName, UserNameField, Password, PasswordField;
};

// The login a submitted form carries: the first text input (until one gave a
// user name) and every e-mail input give the user name, the first non-empty
// password input the password; a field is known by its name, or its id when
// it has no name. nullopt when no password was typed.
std::optional<TCapturedLogin> CaptureLoginFields(const QList<TFormInput> &inputs);

// The values to put into one form: (input index, value) pairs.
struct TFormFill
{
    int Form = -1;
    QList<QPair<int, QString>> Values;
    bool HasPassword = false;
};

// The inputs of the forms that take the account: text and e-mail inputs named
// like its user-name field, password inputs named like its password field
// (names compared ignoring case; inputs known only by an id are not matched).
// Only forms that get the password count, and an account whose password is
// not known here fills nothing.
QList<TFormFill> PlanFormFill(const QList<QList<TFormInput>> &forms, const TSocialAccount &account);
