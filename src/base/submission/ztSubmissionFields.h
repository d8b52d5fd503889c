#pragma once
// What a submission sends and fills in: the values of the program's reference
// fields (from the project and the chosen contact template), the request of
// one engine built from its accepted fields, the rules that fill the inputs
// of an engine's own form, and the values of the manual page's field list.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TZTProject;
class TSubmissionTemplateItem;
class TEngineSubmissionItem;

// Reference field number of the password: it never travels in a plain-http query.
constexpr int kPasswordFieldID = 14;

// The request data of one engine.
struct TDetailEngine
{
    QString Method;       // "GET", else POST
    QString Action;       // address the request goes to
    QString Parameter1;   // appended as it stands
    QStringList EngineFields; // input names of the engine's form
    QList<int> FieldsID;      // reference field number of each input
};

// The value of reference field AFieldID. Contact fields come from ATemplate
// when one is given, else from the project; lookup names need the data module
// (empty without one). An unknown number gives "".
QString GetFieldValue(int AFieldID, const TZTProject &AProject, const TSubmissionTemplateItem *ATemplate);

// The project's keywords trimmed, one line after the other joined by ", ".
QString SubmissionKeywords(const TZTProject &AProject);

// The request data of engine AEngineID from the data module's tables; false
// when the engine is not in the database. The input name is the accepted
// field's own "Value" when the row holds one (as the shipped database does),
// else the name of its reference field row; the number is Field_ID, unless
// the row's reference field names a project value (shipped database), which
// then gives the number.
bool LoadDetailEngine(int AEngineID, TDetailEngine &ADetail);
// The reference field number a shipped project-value name stands for; 0 when
// it names none (such as the IndexNow key, which no project holds).
int ProjectValueFieldID(const QString &AName);

// The form-encoded data of the engine's fields (Windows-1252 bytes,
// percent-encoded), "&"-joined, then "&" and Parameter1. False when the engine
// accepts no field. AValueOf gives the value of a reference field number.
bool BuildSubmissionParams(const TDetailEngine &ADetail, const std::function<QString(int)> &AValueOf,
                           QString &AData);

// What goes over the wire for one engine.
struct TSubmissionRequest
{
    QString Method; // "GET" or "POST"
    QString URL;
    QByteArray Body; // POST only: application/x-www-form-urlencoded
};
// The request of ADetail with the data AParams; false with AError set when it
// must not be sent (a password in a GET query over plain http).
bool BuildSubmissionRequest(const TDetailEngine &ADetail, const QString &AParams, bool AHasPassword,
                            TSubmissionRequest &ARequest, QString &AError);

// ---- the engine's own form ---------------------------------------------------

// One element of a form as the page reports it.
struct TFormElement
{
    QString Tag;  // "INPUT", "TEXTAREA", ...
    QString Type; // the input's type attribute ("text" when absent)
    QString Name;
};
// The value the element receives; false when it is left alone. AEngineFields:
// lines "name=value" of the engine's accepted fields.
bool FormFillValue(const TFormElement &AElement, const QStringList &AEngineFields, const TZTProject &AProject,
                   const TSubmissionTemplateItem &ATemplate, QString &AValue);
// The lines "input name=value" of the engine's accepted fields.
QStringList LoadEngineFields(int AEngineID, const TZTProject &AProject, const TSubmissionTemplateItem *ATemplate);
// Whether the page APageURL may be filled: it lies on the host of the engine's
// manual-submission page (AManualURL), compared without regard to case.
bool FormFillAllowed(const QString &APageURL, const QString &AManualURL);

// ---- the field list of the manual page -----------------------------------------

struct TSubmissionFieldRow
{
    QString Key;     // "IDS_F1" .. "IDS_F15"
    QString Caption; // English caption
    QString Value;
    bool Masked = false; // shown as dots (the password)
};
constexpr int kDescriptionRow = 2; // row index of the description
QList<TSubmissionFieldRow> SubmissionFieldRows(const TZTProject *AProject, const TSubmissionTemplateItem *ATemplate);
// The value an element holding ACurrent gets when row ARow with AValue is
// dropped on it. A web address replaces a lone "http://" or "https://" the
// form holds already, so it appears once and keeps its own scheme.
QString DroppedValue(int ARow, const QString &AValue, const QString &ACurrent);
