/*
 * Works out what a search engine is told about a project, as a ready GET or POST request or as
 * values for the inputs of a form. For a request, LoadDetailEngine reads the engine's inputs from
 * the tables of DM, BuildSubmissionParams encodes a value for each, and BuildSubmissionRequest
 * makes address and body of them. For a form, LoadEngineFields prepares lines that FormFillValue
 * prefers to its guesses from input names. SubmissionFieldRows and DroppedValue serve filling by
 * hand.
 */
#include "submission/ztSubmissionFields.h"

#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztTemplates.h"
#include "core/ztUtilsText.h"
#include "web/ThisAndThat.h"

#include <QUrl>

namespace {

// A contact field: the template's when one is chosen, else the project's.
QString contact(const TSubmissionTemplateItem *ATemplate, const QString TSubmissionTemplateItem::*AOfTemplate,
                const QString &AOfProject)
{
    // A chosen template wins outright: a field it leaves empty stays empty and is not taken from
    // the project.
    return ATemplate ? ATemplate->*AOfTemplate : AOfProject;
}

QString fullName(const QString &AFirst, const QString &ALast)
{
    return AFirst + QLatin1Char(' ') + ALast;
}

} // namespace

QString SubmissionKeywords(const TZTProject &AProject)
{
    QStringList lines;
    for (const QString &line : *AProject.Keywords())
        lines << line;
    // Trimming comes first, while line feeds still part the lines; otherwise an empty last line
    // would leave a comma at the end. The lines "a" and "b" give "a, b".
    return lines.join(QLatin1Char('\n')).trimmed().replace(QLatin1Char('\r'), QString()).replace(QLatin1Char('\n'), QStringLiteral(", "));
}

QString GetFieldValue(int AFieldID, const TZTProject &P, const TSubmissionTemplateItem *T)
{
    using T_ = TSubmissionTemplateItem;
    // Numbers for the same value share a case, such as 8 and 28. The 0 that ProjectValueFieldID
    // returns for an unknown name has no case and ends in the default.
    switch (AFieldID) {
    case 1: return P.Title;
    case 2: return P.URL;
    case 3: return SubmissionKeywords(P);
    case 4:
    case 46: return SpinText(P.DescriptionShort);
    case 5: return DM ? DM->IDToLanguageName(P.Language) : QString();
    case 6: return DM ? DM->IDToWebType(P.WebType) : QString();
    case 7: return DM ? DM->IDToCategoryName(P.Category) : QString();
    case 8:
    case 28: return contact(T, &T_::FirstName, P.FirstName);
    case 9: return contact(T, &T_::LastName, P.LastName);
    case 10:
    case 11: return contact(T, &T_::Salution, P.Salution);
    case 12: return contact(T, &T_::Company, P.Company);
    case 13:
    case 15:
    case 29: return contact(T, &T_::WebmasterEmail, P.WebmasterEmail);
    case kPasswordFieldID: return T ? T->UserPassword() : P.UserPassword();
    case 16: return contact(T, &T_::State, P.State);
    case 17: return DM ? DM->IDToCountryName(T ? T->Country : P.Country) : QString();
    case 18: return contact(T, &T_::Address, P.Address);
    case 19: return contact(T, &T_::PostCode, P.PostCode);
    case 20: return contact(T, &T_::City, P.City);
    case 21: return contact(T, &T_::Phone, P.Phone);
    case 22: return contact(T, &T_::Fax, P.Fax);
    // This number and the toll-free one come from the project even when a template is chosen.
    case 23: return P.Mobile;
    case 24: return P.TollFree;
    case 26: return QStringLiteral("35");
    case 30: return T ? T->UserName : fullName(P.FirstName, P.LastName);
    default: return {};
    }
}

int ProjectValueFieldID(const QString &AName)
{
    // The numbers are those of GetFieldValue: "E-mail" gives 13, which leads there to
    // WebmasterEmail. A name added here needs a matching case there.
    static const QList<QPair<QString, int>> names = {
        {QStringLiteral("URL"), 2},         {QStringLiteral("Title"), 1},   {QStringLiteral("Description"), 4},
        {QStringLiteral("Keywords"), 3},    {QStringLiteral("E-mail"), 13}, {QStringLiteral("Contact name"), 30},
        {QStringLiteral("Category"), 7},    {QStringLiteral("Language"), 5}, {QStringLiteral("Country"), 17},
    };
    for (const auto &[name, id] : names)
        if (name.compare(AName, Qt::CaseInsensitive) == 0)
            return id;
    return 0;
}

bool LoadDetailEngine(int AEngineID, TDetailEngine &ADetail)
{
    // Cleared first, so a caller who gets false holds no data of an earlier engine.
    ADetail = {};
    if (!DM)
        return false;
    vx::ClientDataSet &engines = *DM->cdSearchEngine;
    if (!engines.Active() || !engines.Locate(QStringLiteral("ID"), AEngineID))
        return false;
    ADetail.Method = engines.FieldByName(QStringLiteral("SubMethod")).AsString();
    ADetail.Action = engines.FieldByName(QStringLiteral("SubURL")).AsString();
    ADetail.Parameter1 = engines.FieldByName(QStringLiteral("SubAdditParams")).AsString();
    vx::ClientDataSet &accepted = *DM->cdAcceptedFields;
    vx::ClientDataSet &refFields = *DM->cdRefFields;
    // Walks the whole table; the order of the engine's rows becomes the order of the inputs in the
    // request. The table cursors are not put back, so code that relies on a current row must
    // locate it again.
    for (accepted.First(); !accepted.Eof(); accepted.Next()) {
        if (accepted.FieldByName(QStringLiteral("Engine_ID")).AsInteger() != AEngineID)
            continue;
        const int refID = accepted.FieldByName(QStringLiteral("RefField_ID")).AsInteger();
        // A row without its reference field is skipped before either list grows, so EngineFields
        // and FieldsID stay equally long and an index means the same input in both.
        if (!refFields.Locate(QStringLiteral("ID"), refID))
            continue;
        const QString refName = refFields.FieldByName(QStringLiteral("Name")).AsString();
        const QString own = accepted.FieldByName(QStringLiteral("Value")).AsString();
        int fieldID = accepted.FieldByName(QStringLiteral("Field_ID")).AsInteger();
        // A row with Value "mail_to" and a reference field named "E-mail" yields the input mail_to
        // with number 13, whatever Field_ID holds. With an empty Value the input is called E-mail
        // and Field_ID counts.
        if (!own.isEmpty())
            fieldID = ProjectValueFieldID(refName);
        ADetail.EngineFields << (own.isEmpty() ? refName : own);
        ADetail.FieldsID << fieldID;
    }
    return true;
}

bool BuildSubmissionParams(const TDetailEngine &ADetail, const std::function<QString(int)> &AValueOf, QString &AData)
{
    AData.clear();
    if (ADetail.FieldsID.isEmpty())
        return false;
    QStringList pairs;
    for (qsizetype i = 0; i < ADetail.FieldsID.size(); ++i) {
        const QString name = ADetail.EngineFields.value(i);
        if (name.isEmpty())
            continue;
        pairs << QString::fromLatin1(URLEncode(name, false) + '=' + URLEncode(AValueOf(ADetail.FieldsID.at(i)), false));
    }
    AData = pairs.join(QLatin1Char('&'));
    // Parameter1 is not encoded here, so it has to be stored in encoded form. Inputs title and url
    // with values A and B and a Parameter1 of go=1 give title=A&url=B&go=1.
    if (!ADetail.Parameter1.isEmpty())
        AData += QLatin1Char('&') + ADetail.Parameter1;
    return true;
}

bool BuildSubmissionRequest(const TDetailEngine &ADetail, const QString &AParams, bool AHasPassword,
                            TSubmissionRequest &ARequest, QString &AError)
{
    ARequest = {};
    const bool get = ADetail.Method.compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0;
    const QString action = CanonicalizeURL(ADetail.Action, vx::urlNoEncode);
    // The scheme is tested as well because QUrl regards relative addresses such as "add.cgi" as
    // valid.
    if (!QUrl(action).isValid() || QUrl(action).scheme().isEmpty()) {
        AError = QStringLiteral("The submission address \"%1\" is not a web address.").arg(ADetail.Action);
        return false;
    }
    if (get) {
        const bool plain = QUrl(action).scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
        // A GET request carries its fields in the address, so over http the password would be
        // readable on the way. The caller tells through AHasPassword whether one is among the
        // fields.
        if (plain && AHasPassword) {
            AError = QStringLiteral("The engine asks for the password in the address of an unencrypted (http) "
                                    "request; it was not sent.");
            return false;
        }
        QString url = ADetail.Action + QLatin1Char('?') + AParams;
        while (url.contains(QLatin1String("??")))
            url.replace(QLatin1String("??"), QLatin1String("?"));
        ARequest.Method = QStringLiteral("GET");
        ARequest.URL = CanonicalizeURL(url, vx::urlNoEncode);
    } else {
        ARequest.Method = QStringLiteral("POST");
        ARequest.URL = action;
        ARequest.Body = AParams.toUtf8();
    }
    return true;
}

// ---- the engine's own form ----------------------------------------------------

namespace {

bool containsAny(const QString &AName, std::initializer_list<const char *> AParts)
{
    for (const char *part : AParts)
        if (AName.contains(QLatin1String(part), Qt::CaseInsensitive))
            return true;
    return false;
}

QString engineFieldValue(const QStringList &AEngineFields, const QString &AName)
{
    for (const QString &line : AEngineFields) {
        // Splits at the first equals sign, so the value may hold more of them: "q=a=b" gives "a=b"
        // for q. The name must match in case too, and the first matching line wins.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq) == AName)
            return line.mid(eq + 1);
    }
    return {};
}

} // namespace

bool FormFillValue(const TFormElement &E, const QStringList &AEngineFields, const TZTProject &P,
                   const TSubmissionTemplateItem &T, QString &AValue)
{
    const QString &N = E.Name;
    const bool input = E.Tag.compare(QLatin1String("INPUT"), Qt::CaseInsensitive) == 0;
    const bool textArea = E.Tag.compare(QLatin1String("TEXTAREA"), Qt::CaseInsensitive) == 0;
    const QString type = E.Type.isEmpty() ? QStringLiteral("text") : E.Type;
    // Password inputs are settled before the engine's lines are read, so the template's password
    // is used whatever those lines say.
    if (input && type.compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) == 0) {
        AValue = T.UserPassword();
        return true;
    }
    const bool textInput = input && type.compare(QLatin1String("TEXT"), Qt::CaseInsensitive) == 0;
    // Checkboxes, hidden inputs and other types are left alone. AValue keeps its old content
    // whenever the result is false.
    if (!textInput && !textArea)
        return false;
    // A line with an empty value counts as no line, and the guess from the name goes on.
    const QString own = engineFieldValue(AEngineFields, N);
    if (!own.isEmpty()) {
        AValue = own;
        return true;
    }
    // Text areas are matched only for the description and the keywords; one named "address" is
    // left alone.
    if (textArea) {
        if (containsAny(N, {"DESCRIPTION", "BESCHREIBUNG"}))
            AValue = P.DescriptionShort;
        else if (containsAny(N, {"KEYWORD", "SCHLUSSEL"}))
            AValue = SubmissionKeywords(P);
        else
            return false;
        return true;
    }
    // The first match wins, so the order matters: "email_address" contains MAIL and gets the
    // e-mail before ADDRESS is tried, and "site_title" gets the title, not the URL. NAME must
    // match whole, which lets "company_name" and "user_name" go on to their own tests.
    if (containsAny(N, {"TITLE", "TITEL"}))
        AValue = P.Title;
    else if (containsAny(N, {"URL", "SITE"}))
        AValue = P.URL;
    else if (containsAny(N, {"DESCRIPTION", "BESCHREIBUNG"}))
        AValue = P.DescriptionShort;
    else if (containsAny(N, {"KEYWORD", "SCHLUSSEL"}))
        AValue = SubmissionKeywords(P);
    else if (containsAny(N, {"MAIL"}))
        AValue = T.WebmasterEmail;
    else if (containsAny(N, {"FIRSTNAME", "FNAME", "VORNAME"}))
        AValue = T.FirstName;
    else if (containsAny(N, {"LASTNAME", "LNAME", "NACHNAME"}))
        AValue = T.LastName;
    else if (containsAny(N, {"FULLNAME"}) || N.compare(QLatin1String("NAME"), Qt::CaseInsensitive) == 0)
        AValue = fullName(T.FirstName, T.LastName);
    else if (containsAny(N, {"USER"}))
        AValue = T.UserName;
    else if (containsAny(N, {"COMPANY", "FIRMA"}))
        AValue = T.Company;
    else if (containsAny(N, {"PLZ", "ZIP"}))
        AValue = T.PostCode;
    else if (containsAny(N, {"CITY", "ORT", "STADT", "TOWN"}))
        AValue = T.City;
    else if (containsAny(N, {"ADDRESS", "STRASSE"}))
        AValue = T.Address;
    else if (containsAny(N, {"PHONE", "TELEFON"}))
        AValue = T.Phone;
    else if (containsAny(N, {"FAX"}))
        AValue = T.Fax;
    else
        return false;
    return true;
}

QStringList LoadEngineFields(int AEngineID, const TZTProject &AProject, const TSubmissionTemplateItem *ATemplate)
{
    TDetailEngine detail;
    // An engine that is not found gives no lines, so FormFillValue then works from the input names
    // alone.
    if (!LoadDetailEngine(AEngineID, detail))
        return {};
    QStringList lines;
    for (qsizetype i = 0; i < detail.EngineFields.size(); ++i)
        lines << detail.EngineFields.at(i) + QLatin1Char('=') + GetFieldValue(detail.FieldsID.value(i), AProject, ATemplate);
    return lines;
}

bool FormFillAllowed(const QString &APageURL, const QString &AManualURL)
{
    const QUrl page(APageURL), manual(AManualURL);
    const QString scheme = page.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    // Two addresses without a host would compare as equal, hence the test for an empty one. The
    // whole host must match: a page on a subdomain of the manual page's host is not filled.
    return !page.host().isEmpty() && page.host().compare(manual.host(), Qt::CaseInsensitive) == 0;
}

// ---- the field list ----------------------------------------------------------------

QList<TSubmissionFieldRow> SubmissionFieldRows(const TZTProject *P, const TSubmissionTemplateItem *T)
{
    using T_ = TSubmissionTemplateItem;
    auto c = [&](const QString T_::*AOfTemplate, const QString &AOfProject) {
        return T ? T->*AOfTemplate : AOfProject;
    };
    const bool has = P != nullptr;
    // Used when P is null, so that p can be read in any case; contact values still come from T
    // when there is one.
    TZTProject empty;
    const TZTProject &p = has ? *P : empty;
    // The description must stay the third row, as DroppedValue knows it by kDescriptionRow. Masked
    // is only a mark for the display; Value still holds the password itself.
    return {
        {QStringLiteral("IDS_F1"), QStringLiteral("Title"), p.Title},
        {QStringLiteral("IDS_F2"), QStringLiteral("URL"), p.URL},
        {QStringLiteral("IDS_F3"), QStringLiteral("Description"), p.DescriptionShort},
        {QStringLiteral("IDS_F4"), QStringLiteral("User Name"), c(&T_::UserName, p.UserName)},
        {QStringLiteral("IDS_F5"), QStringLiteral("Keywords"), SubmissionKeywords(p)},
        {QStringLiteral("IDS_F6"), QStringLiteral("First name"), c(&T_::FirstName, p.FirstName)},
        {QStringLiteral("IDS_F7"), QStringLiteral("Last name"), c(&T_::LastName, p.LastName)},
        {QStringLiteral("IDS_F8"), QStringLiteral("Email"), c(&T_::WebmasterEmail, p.WebmasterEmail)},
        {QStringLiteral("IDS_F9"), QStringLiteral("Password"), T ? T->UserPassword() : p.UserPassword(), true},
        {QStringLiteral("IDS_F10"), QStringLiteral("Company"), c(&T_::Company, p.Company)},
        {QStringLiteral("IDS_F11"), QStringLiteral("Zip/postal code"), c(&T_::PostCode, p.PostCode)},
        {QStringLiteral("IDS_F12"), QStringLiteral("City/town"), c(&T_::City, p.City)},
        {QStringLiteral("IDS_F13"), QStringLiteral("Address"), c(&T_::Address, p.Address)},
        {QStringLiteral("IDS_F14"), QStringLiteral("Telephone"), c(&T_::Phone, p.Phone)},
        {QStringLiteral("IDS_F15"), QStringLiteral("Fax"), c(&T_::Fax, p.Fax)},
    };
}

QString DroppedValue(int ARow, const QString &AValue, const QString &ACurrent)
{
    // The field list holds the description as stored; it goes through SpinText only here, anew for
    // each drop.
    const QString value = ARow == kDescriptionRow ? SpinText(AValue) : AValue;
    const bool address = value.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
                         || value.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    const QString current = ACurrent.trimmed();
    if (address && (current.compare(QLatin1String("http://"), Qt::CaseInsensitive) == 0
                    || current.compare(QLatin1String("https://"), Qt::CaseInsensitive) == 0))
        return value;
    // Anything else is added at the end without a blank: "abc" dropped on "x" gives "xabc".
    return ACurrent + value;
}
