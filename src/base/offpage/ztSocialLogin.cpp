/*
 * Moves logins between web forms and stored accounts, working on plain lists of inputs and keeping
 * no state between calls. One direction picks the user name and password out of a submitted form;
 * the other plans which input gets which stored value. Both tell inputs apart by type, ignoring
 * case.
 */
#include "offpage/ztSocialLogin.h"

#include "offpage/ztSocialStorage.h"

namespace {

bool isType(const TFormInput &input, const char *type)
{
    return input.Type.compare(QLatin1String(type), Qt::CaseInsensitive) == 0;
}

QString fieldName(const TFormInput &input)
{
    return input.Name.isEmpty() ? input.Id : input.Name;
}

} // namespace

std::optional<TCapturedLogin> CaptureLoginFields(const QList<TFormInput> &inputs)
{
    TCapturedLogin login;
    for (const TFormInput &input : inputs) {
        // A later e-mail input replaces a name already taken from a text input: text "ann"
        // followed by e-mail "ann2" leaves "ann2".
        if ((isType(input, "text") && login.UserName.isEmpty()) || isType(input, "email")) {
            login.UserName = input.Value;
            login.UserNameField = fieldName(input);
        } else if (isType(input, "password") && login.Password.isEmpty() && !input.Value.isEmpty()) {
            login.Password = input.Value;
            login.PasswordField = fieldName(input);
        }
    }
    if (login.Password.isEmpty())
        return std::nullopt;
    return login;
}

QList<TFormFill> PlanFormFill(const QList<QList<TFormInput>> &forms, const TSocialAccount &account)
{
    QList<TFormFill> plans;
    const QString password = account.Password();
    if (password.isEmpty())
        return plans;
    for (int f = 0; f < forms.size(); ++f) {
        TFormFill plan;
        // Form and input numbers count every element, matched or not, so they index the caller's
        // lists directly. If only the third form matches, its plan has Form 2.
        plan.Form = f;
        const QList<TFormInput> &inputs = forms[f];
        for (int i = 0; i < inputs.size(); ++i) {
            const TFormInput &input = inputs[i];
            if ((isType(input, "text") || isType(input, "email"))
                && input.Name.compare(account.UserNameField, Qt::CaseInsensitive) == 0)
                plan.Values.append({i, account.UserName});
            else if (isType(input, "password")
                     && input.Name.compare(account.PasswordField, Qt::CaseInsensitive) == 0) {
                plan.Values.append({i, password});
                plan.HasPassword = true;
            }
        }
        // A form with just a matching name field, such as a search or newsletter box, is dropped
        // here.
        if (plan.HasPassword)
            plans.append(plan);
    }
    return plans;
}
