#pragma once
// The accounts of the keyword web services ("google.bin" in the data folder,
// readable by its owner alone: one line per account, the e-mail address with
// "%", "=" and line breaks written as "%25", "%3D", "%0D" and "%0A", then "="
// and the password protected with the per-user secret store) and the safe
// sign-in to the account service.
#include "platform/Secrets.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

struct TKeywordAccount
{
    QString Email;
    vx::StoredSecret Password;
};

class TKeywordAccounts
{
public:
    QList<TKeywordAccount> Items;

    // A missing file means no accounts; vx::Error when it cannot be read. An
    // unprotected password of an older file is protected on the next save.
    void LoadFromFile(const QString &AFileName);
    // vx::Error (the file untouched) when it cannot be written.
    void SaveToFile(const QString &AFileName) const;
    // The file's content: lines without an e-mail are skipped, and of two
    // accounts with one e-mail the first counts.
    void LoadFromBytes(const QByteArray &AContent);
    // vx::Error when a password cannot be protected.
    QByteArray SaveToBytes() const;

    // Letter case ignored; -1 when none.
    int IndexOf(const QString &AEmail) const;
    // False (nothing added) when an account with the e-mail exists.
    bool Add(const QString &AEmail, const QString &APassword);
};

// The account service's sign-in page under its base address ABase (a
// setting), returning to AServiceURL; empty when ABase is no https address.
QUrl SignInURL(const QString &ABase, const QString &AServiceURL);

// The origin a page must have to receive the password: "https://", the host
// of the account service's base address and its port when not 443; empty when
// ABase is no https address.
QString SignInOrigin(const QString &ABase);

// Whether the page at APage (after redirects) may receive the password: a
// page of SignInOrigin(ABase).
bool MayFillSignIn(const QUrl &APage, const QString &ABase);

// The script that fills and submits the sign-in form (the first form whose
// id contains "loginform", its "Email" and "Passwd" elements; letter case
// ignored); the values go in as JSON string literals. It checks the page's
// origin itself when it runs, and answers "foreign" (nothing filled) for a
// page of another origin than AOrigin, true when it found the form, false
// when not.
QString SignInScript(const QString &AEmail, const QString &APassword, const QString &AOrigin);
