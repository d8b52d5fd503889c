#pragma once
// HTML validation of crawled pages by the external checker (Debian's tidy)
// and its result, which hangs on the page's item as its ExtraData.
#include "generalutils/muClasses.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace ztHTMLValidator {
Q_NAMESPACE
enum TValidationType { vtError, vtWarning };
Q_ENUM_NS(TValidationType)
// Kinds of a message; the checker's findings carry mcNone.
enum TValidatorMessageCode { mcNone, mcEndTag, mcTagName, mcBrace, mcAttrib, mcTagDispos,
                             mcReqAttrib };
Q_ENUM_NS(TValidatorMessageCode)
} // namespace ztHTMLValidator

using namespace ztHTMLValidator;

class TValidationDetail : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(ztHTMLValidator::TValidatorMessageCode DetailID MEMBER DetailID)
    Q_PROPERTY(int LineNum MEMBER LineNum)
    Q_PROPERTY(int ColNum MEMBER ColNum)
    Q_PROPERTY(ztHTMLValidator::TValidationType DetailType MEMBER DetailType)
    Q_PROPERTY(QString ErrorText MEMBER ErrorText)
public:
    explicit TValidationDetail(QObject *parent = nullptr) : TPersistent(parent) {}
    TValidatorMessageCode DetailID = mcNone;
    int LineNum = 0;
    int ColNum = 0;
    TValidationType DetailType = vtError;
    QString ErrorText;
};

// Owns its details.
class TValidDetails
{
public:
    TValidDetails() = default;
    ~TValidDetails() { Clear(); }
    TValidDetails(const TValidDetails &) = delete;
    TValidDetails &operator=(const TValidDetails &) = delete;

    int Count() const { return int(m_items.size()); }
    TValidationDetail *Items(int i) const { return m_items.at(i); }
    // Frees the detail that stood at i.
    void SetItems(int i, TValidationDetail *detail);
    int Add(TValidationDetail *detail);
    void Clear();

private:
    QList<TValidationDetail *> m_items;
};

class TValidationInfo : public TPersistent
{
    Q_OBJECT
public:
    explicit TValidationInfo(QObject *parent = nullptr) : TPersistent(parent) {}

    QString Filename;      // the page's URL
    QString FileContent;   // not filled by the validation
    bool FileIsEmpty = false;
    TValidDetails *Details() const { return m_details.get(); }
    int ErrorCount() const;   // details of type vtError
    int WarningCount() const; // details of type vtWarning

private:
    std::unique_ptr<TValidDetails> m_details = std::make_unique<TValidDetails>();
};

// Runs the checker on SourceFile with its findings going to ErrorFile (callers
// name it per thread, "errors%d.txt" in the temporary folder). Encoding is
// "utf8" for a UTF-8 page and "latin1" otherwise. 0 on success, else a
// vx::HtmlCheckerError code; a checker that runs too long is killed and the
// run counts as failed.
quint32 RunHTMLValidator(const QString &SourceFile, const QString &ErrorFile,
                         const QString &Encoding);

// The findings file of one worker thread: "errors<ThreadID>.txt" in the
// private temp folder, so concurrent validations never share a file.
QString ValidatorErrorFile(quint64 ThreadID);

// One line of the checker's findings ("line 12 column 5 - Warning: text")
// as a detail; false for a line without that shape (a summary line). The
// numbers are 0 when not numbers. The kind follows tidy's category: "Error:"
// lines are errors; "Warning:", "Info:" and "Access:" lines are warnings; a
// line of another kind is a warning when it contains "HINT", else an error.
bool ParseValidatorLine(const QString &Line, TValidationDetail &Detail);

// Reads the findings file into Info's details; ErrorsCount := its number of
// lines. False (nothing changed) when the file cannot be read.
bool ReadValidatorErrorFile(const QString &ErrorFile, TValidationInfo &Info, int &ErrorsCount);
