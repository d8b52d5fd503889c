/*
 * Runs the HTML checker on a page and turns its text findings into detail objects. There are two
 * routes: ValidateHTMLFile keeps the findings in memory, while RunHTMLValidator writes them to a
 * file that ReadValidatorErrorFile reads later. Both end in ReadValidatorFindings, which splits
 * the text into lines and lets ParseValidatorLine fill one detail from each. The details then
 * belong to the list in TValidationInfo, which counts errors and warnings by walking it.
 */
#include "web/ztHTMLValidator.h"

#include "core/ztGlobals.h"
#include "core/ztUtilsExt.h"
#include "web/ThisAndThat.h"

#include <QFile>
#include <QRegularExpression>

void TValidDetails::SetItems(int i, TValidationDetail *detail)
{
    // Storing the same pointer again must do nothing, or the delete below would leave the list
    // holding a freed detail.
    if (m_items.at(i) == detail)
        return;
    delete m_items.at(i);
    m_items[i] = detail;
}

// The list owns the detail from here on, so the same pointer must not be added twice: Clear would
// free it twice. Returns the new detail's index.
int TValidDetails::Add(TValidationDetail *detail)
{
    m_items.append(detail);
    return int(m_items.size()) - 1;
}

void TValidDetails::Clear()
{
    qDeleteAll(m_items);
    m_items.clear();
}

namespace {
// Counts afresh on each call, so changes to a detail's type show at once. Entries must not be
// null.
int countOf(const TValidDetails *details, TValidationType type)
{
    if (!details)
        return 0;
    int n = 0;
    for (int i = 0; i < details->Count(); ++i)
        if (details->Items(i)->DetailType == type)
            ++n;
    return n;
}
} // namespace

int TValidationInfo::ErrorCount() const
{
    return countOf(m_details.get(), vtError);
}

int TValidationInfo::WarningCount() const
{
    return countOf(m_details.get(), vtWarning);
}

quint32 RunHTMLValidator(const QString &SourceFile, const QString &ErrorFile,
                         const QString &Encoding)
{
    return vx::runHtmlChecker(SourceFile, ErrorFile, Encoding);
}

quint32 ValidateHTMLFile(const QString &SourceFile, const QString &Encoding, TValidationInfo &Info,
                         int &ErrorsCount)
{
    QByteArray findings;
    if (const quint32 rc = vx::checkHtmlFile(SourceFile, Encoding, findings))
        return rc;
    ReadValidatorFindings(findings, Info, ErrorsCount);
    return 0;
}

bool ParseValidatorLine(const QString &Line, TValidationDetail &Detail)
{
    // "line 12 column 5 - Warning: text": the second and fourth words are the
    // position, the message follows the first ':' after the fourth blank.
    const QString line = Line.trimmed();
    qsizetype blanks[4];
    qsizetype from = 0;
    for (qsizetype &b : blanks) {
        b = line.indexOf(QLatin1Char(' '), from);
        if (b < 0)
            return false;
        from = b + 1;
    }
    const qsizetype colon = line.indexOf(QLatin1Char(':'), blanks[3]);
    // Last way to fail: Detail is written only below, so a rejected line leaves it unchanged.
    if (colon < 0)
        return false;
    bool ok = false;
    const int lineNum = line.mid(blanks[0] + 1, blanks[1] - blanks[0] - 1).toInt(&ok);
    Detail.LineNum = ok ? lineNum : 0;
    const int colNum = line.mid(blanks[2] + 1, blanks[3] - blanks[2] - 1).toInt(&ok);
    Detail.ColNum = ok ? colNum : 0;
    Detail.ErrorText = line.mid(colon + 1).trimmed();
    Detail.DetailID = mcNone;
    // The kind word of tidy's form stands between " - " and the ':'.
    QString kind = line.mid(blanks[3] + 1, colon - blanks[3] - 1).trimmed();
    if (kind.startsWith(QLatin1Char('-')))
        kind = kind.mid(1).trimmed();
    // tidy's own categories decide; another kind counts as an error unless the
    // line names itself a hint.
    if (kind == QLatin1String("Error"))
        Detail.DetailType = vtError;
    else if (kind == QLatin1String("Warning") || kind == QLatin1String("Info")
             || kind == QLatin1String("Access"))
        Detail.DetailType = vtWarning;
    else
        Detail.DetailType = line.contains(QLatin1String("HINT"), Qt::CaseInsensitive) ? vtWarning
                                                                                      : vtError;
    return true;
}

void ReadValidatorFindings(const QByteArray &Findings, TValidationInfo &Info, int &ErrorsCount)
{
    // "\r\n" stands first so that it counts as one break; otherwise each such line end would add
    // an empty line to the count.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = vx::decodeUtf8OrSystem(Findings).split(lineBreak);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the final line break ends the last line, it opens none
    // Counts lines that give no detail too: two findings and a summary line make 3, with two
    // details added. Details already in Info stay.
    ErrorsCount = int(lines.size());
    for (const QString &line : lines) {
        // A rejected line's detail is freed here; release passes an accepted one to the list.
        auto detail = std::make_unique<TValidationDetail>();
        if (ParseValidatorLine(line, *detail))
            Info.Details()->Add(detail.release());
    }
}

bool ReadValidatorErrorFile(const QString &ErrorFile, TValidationInfo &Info, int &ErrorsCount)
{
    QFile f(ErrorFile);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    // Tested after reading, so a file that fails halfway adds no partial findings.
    if (f.error() != QFileDevice::NoError)
        return false;
    ReadValidatorFindings(bytes, Info, ErrorsCount);
    return true;
}
