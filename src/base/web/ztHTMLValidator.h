#pragma once
// HTML validation of crawled pages by the checker library (Debian's libtidy)
// and its result, which hangs on the page's item as its ExtraData.
#include "generalutils/muClasses.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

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
    // Hands every detail to the caller, who then owns them; the list is empty.
    QList<TValidationDetail *> TakeAll() { return std::exchange(m_items, {}); }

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
    QString NotChecked;    // why the checker did not check the page; empty when it did
    TValidDetails *Details() const { return m_details.get(); }
    int ErrorCount() const;   // details of type vtError
    int WarningCount() const; // details of type vtWarning

private:
    std::unique_ptr<TValidDetails> m_details = std::make_unique<TValidDetails>();
};

// Runs the checker on SourceFile with its findings going to ErrorFile
// (replaced). Encoding is "utf8" for a UTF-8 page and "latin1" otherwise.
// 0 on success, else a vx::HtmlCheckerError code.
quint32 RunHTMLValidator(const QString &SourceFile, const QString &ErrorFile,
                         const QString &Encoding);

// The crawler's validation of a page: checks SourceFile and reads the
// findings into Info's details, ErrorsCount := their number of lines, with
// no findings file in between. On failure (a vx::HtmlCheckerError code)
// Info and ErrorsCount are left as they were.
quint32 ValidateHTMLFile(const QString &SourceFile, const QString &Encoding, TValidationInfo &Info,
                         int &ErrorsCount);

// One line of the checker's findings ("line 12 column 5 - Warning: text")
// as a detail; false for a line without that shape (a summary line). The
// numbers are 0 when not numbers. The kind follows tidy's category: "Error:"
// lines are errors; "Warning:", "Info:" and "Access:" lines are warnings; a
// line of another kind is a warning when it contains "HINT", else an error.
bool ParseValidatorLine(const QString &Line, TValidationDetail &Detail);

// Reads the checker's findings into Info's details; ErrorsCount := their
// number of lines.
void ReadValidatorFindings(const QByteArray &Findings, TValidationInfo &Info, int &ErrorsCount);
// The same from a findings file. False (nothing changed) when the file
// cannot be read.
bool ReadValidatorErrorFile(const QString &ErrorFile, TValidationInfo &Info, int &ErrorsCount);
