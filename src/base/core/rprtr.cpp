#include "core/rprtr.h"

#include "platform/Errors.h"
#include "platform/SafeSave.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// The program's HTML-type resources (templates, style sheets, report images)
// are compiled in under this prefix; names are matched in upper case, as the
// resource names of the templates are written.
constexpr auto kHtmlResourcePrefix = ":/reports/";

} // namespace

TReporter::TReporter(QObject *owner) : QObject(owner) {}

QString TReporter::resourcePath() const
{
    const bool html = m_resTypeName.isEmpty()
                          ? m_resType == kHtmlResourceType
                          : m_resTypeName.compare(QLatin1String("HTML"), Qt::CaseInsensitive) == 0;
    if (!html)
        return {};
    return QString::fromLatin1(kHtmlResourcePrefix) + m_resName.toUpper();
}

QByteArray TReporter::readTemplate() const
{
    if (m_useTemplateFile) {
        QFile file(m_resName);
        if (!file.open(QIODevice::ReadOnly))
            throw vx::Error(QStringLiteral("Cannot open the report template \"%1\": %2")
                                .arg(m_resName, file.errorString()));
        return file.readAll();
    }
    const QString path = resourcePath();
    QFile res(path);
    if (path.isEmpty() || !res.open(QIODevice::ReadOnly)) {
        const QString type = m_resTypeName.isEmpty() ? QString::number(m_resType) : m_resTypeName;
        throw vx::Error(QStringLiteral("The report template \"%1\" (type %2) is not part of the program.")
                            .arg(m_resName, type));
    }
    return res.readAll();
}

// Copies text to out, replacing placeholders from position `from` on. An
// answer is scanned again from its second byte, so a placeholder that opens an
// answer stays as written while later ones are filled, down to kMaxTagDepth.
// A placeholder ends at the first ">" within the same text: an unclosed "<#" in
// an answer cannot swallow the template that follows it.
void TReporter::expand(const QByteArray &text, int from, int depth, QByteArray &out)
{
    const qsizetype n = text.size();
    out.append(text.constData(), qMin<qsizetype>(from, n));
    qsizetype i = from;
    while (i < n) {
        const qsizetype p = text.indexOf("<#", i);
        if (p < 0) {
            out.append(text.constData() + i, n - i);
            break;
        }
        out.append(text.constData() + i, p - i);
        const qsizetype close = text.indexOf('>', p + 2);
        QByteArray tag;
        qsizetype next;
        if (close < 0) {
            // No ">": the "<#" and the byte after it go.
            next = qMin(p + 3, n);
        } else {
            tag = text.mid(p + 2, close - p - 2);
            next = close + 1;
        }
        QByteArray answer;
        if (m_onTag)
            m_onTag(this, tag, answer);
        if (!answer.isEmpty()) {
            if (depth < kMaxTagDepth)
                expand(answer, 1, depth + 1, out);
            else
                out.append(answer);
        }
        i = next;
    }
}

QByteArray TReporter::Fill(const QByteArray &templateBytes)
{
    QByteArray out;
    out.reserve(templateBytes.size());
    expand(templateBytes, 0, 0, out);
    return out;
}

void TReporter::Generate()
{
    if (m_outFileName.isEmpty() || m_resName.isEmpty())
        return;
    if (m_useTemplateFile && !QFileInfo::exists(m_resName))
        return;

    // Through the safe save: a failure (a full disk among them, which a
    // buffered QSaveFile lets pass as an empty file) leaves an earlier report
    // of the same name intact and is raised with its cause.
    const QByteArray result = Fill(readTemplate());
    vx::saveFileSafely(m_outFileName, [&result](QIODevice &AOut) { AOut.write(result); });
}

void TReporter::GenerateToList(QStringList *list)
{
    if (!list || m_resName.isEmpty())
        return;
    QStringDecoder utf8(QStringDecoder::Utf8); // drops a leading byte-order mark
    list->append(utf8.decode(Fill(readTemplate())));
}
