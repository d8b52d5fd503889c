/*
 * Reads a robots.txt into a list of typed elements, lets callers edit them, and writes them back
 * as text. Loading decodes the bytes, splits them into lines and sorts the lines into exclusion
 * groups, sitemaps, comments and custom fields; saving runs the opposite way. Groups hold their
 * own user-agent and disallow records, and blank lines keep neighbouring groups apart in both
 * directions. The line break found on loading is remembered for saving. Elements and records are
 * owned by their lists through unique pointers, so callers hold plain pointers that end with
 * removal, reassignment or a new parse.
 */
#include "web/ztRobotsFile.h"

#include "core/ztDataModule.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "web/ThisAndThat.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>

namespace {

// Blanks and control characters at both ends removed.
QString trimmed(const QString &AText)
{
    qsizetype first = 0, last = AText.size();
    while (first < last && AText.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && AText.at(last - 1).unicode() <= 0x20)
        --last;
    return AText.mid(first, last - first);
}

// The prefix at the start of the line, ASCII letters compared in upper case.
bool startsWithField(const QString &ALine, QLatin1String APrefix)
{
    if (ALine.size() < APrefix.size())
        return false;
    for (qsizetype i = 0; i < APrefix.size(); ++i) {
        char16_t c = ALine.at(i).unicode();
        if (c >= 'a' && c <= 'z')
            c = char16_t(c - 'a' + 'A');
        if (c != char16_t(APrefix.at(i).unicode()))
            return false;
    }
    return true;
}

// Only a to z are folded, so "é" and "É" remain different and the result does not depend on a
// locale.
bool sameASCIIText(const QString &A, const QString &B)
{
    if (A.size() != B.size())
        return false;
    for (qsizetype i = 0; i < A.size(); ++i) {
        char16_t a = A.at(i).unicode(), b = B.at(i).unicode();
        if (a >= 'a' && a <= 'z')
            a = char16_t(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = char16_t(b - 'a' + 'A');
        if (a != b)
            return false;
    }
    return true;
}

// The text behind the first ":" split at the first "#" into value and comment.
void splitField(const QString &ALine, QString &AValue, QString &AComment)
{
    // Only the first ":" separates, so the colons of a sitemap address stay in the value. " /a #
    // old" behind it gives the value "/a" and the comment "old". Without a colon, indexOf's -1
    // plus 1 makes the whole line the text to split.
    const QString rest = ALine.mid(ALine.indexOf(QLatin1Char(':')) + 1);
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    AValue = trimmed(hash < 0 ? rest : rest.left(hash));
    AComment = hash < 0 ? QString() : trimmed(rest.mid(hash + 1));
}

// A line of the element's own: nothing after its value breaks it into two.
QString oneLine(QString AText)
{
    AText.replace(QLatin1Char('\r'), QLatin1Char(' '));
    AText.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return AText;
}

QString withComment(const QString &ALine, const QString &AComment)
{
    // Without a comment no "#" is written. The " # " form is what splitField takes apart again.
    return AComment.isEmpty() ? oneLine(ALine) : oneLine(ALine + QStringLiteral(" # ") + AComment);
}

template <class T>
int indexIn(const std::vector<std::unique_ptr<T>> &AItems, const T *AItem)
{
    const auto it = std::find_if(AItems.begin(), AItems.end(), [AItem](const auto &p) { return p.get() == AItem; });
    return it == AItems.end() ? -1 : int(it - AItems.begin());
}

} // namespace

// ---- records -------------------------------------------------------------------

void TZTRobotsRecord::AssignTo(TZTRobotsRecord &ATarget) const
{
    ATarget.ItemType = ItemType;
    ATarget.Name = Name;
    ATarget.Comments = Comments;
}

int TZTRobotsRecords::IndexOf(const TZTRobotsRecord *ARecord) const
{
    return indexIn(m_items, ARecord);
}

TZTRobotsRecord *TZTRobotsRecords::Add()
{
    return Insert(Count());
}

// An index outside the list is moved to the nearest end. The returned pointer survives later
// insertions, since the vector moves the owning pointers and not the records.
TZTRobotsRecord *TZTRobotsRecords::Insert(int AIndex)
{
    AIndex = std::clamp(AIndex, 0, Count());
    return m_items.insert(m_items.begin() + AIndex, std::make_unique<TZTRobotsRecord>())->get();
}

// The number of user-agent records at the front, which is where the next one belongs. With two
// agents and then a disallow it is 2; with nothing but agents it equals Count().
int TZTRobotsRecords::AgentPosition() const
{
    int at = 0;
    while (at < Count() && IsRobotsItemType(*Items(at), RobotsUserAgent))
        ++at;
    return at;
}

TZTRobotsRecord *TZTRobotsRecords::AddAgent()
{
    // Inserting behind the leading agents keeps a new agent in front of the disallow lines, even
    // when those were added first.
    TZTRobotsRecord *record = Insert(AgentPosition());
    record->ItemType = RobotsUserAgent;
    return record;
}

TZTRobotsRecord *TZTRobotsRecords::AddDisallow()
{
    TZTRobotsRecord *record = Add();
    record->ItemType = RobotsDisallow;
    return record;
}

// Destroys the record, so ARecord must not be used afterwards. A record that is not in this list
// is left untouched.
void TZTRobotsRecords::Remove(TZTRobotsRecord *ARecord)
{
    const int i = IndexOf(ARecord);
    if (i >= 0)
        m_items.erase(m_items.begin() + i);
}

void TZTRobotsRecords::Assign(const TZTRobotsRecords &ASource)
{
    // Clearing first would destroy the source when a list is assigned to itself.
    if (&ASource == this)
        return;
    m_items.clear();
    for (const auto &r : ASource.m_items)
        r->AssignTo(*Add());
}

// ---- elements -------------------------------------------------------------------

void TZTRobotsElement::AssignTo(TZTRobotsElement &ATarget) const
{
    ATarget.ElementType = ElementType;
    ATarget.Name = Name;
    ATarget.Comment = Comment;
    ATarget.Value = Value;
    ATarget.Records.Assign(Records);
}

// ---- the document ------------------------------------------------------------------

int TZTRobotsFile::IndexOf(const TZTRobotsElement *AElement) const
{
    return indexIn(m_items, AElement);
}

TZTRobotsElement *TZTRobotsFile::Add()
{
    m_items.push_back(std::make_unique<TZTRobotsElement>());
    return m_items.back().get();
}

// The element goes together with its records, and pointers to either become invalid.
void TZTRobotsFile::Remove(TZTRobotsElement *AElement)
{
    const int i = IndexOf(AElement);
    if (i >= 0)
        m_items.erase(m_items.begin() + i);
}

// Replaces the whole document. Known fields are tested before custom ones, since "Sitemap" and
// "User-agent" would pass as custom names too. An unrecognised line is counted but not stored, so
// Generate has nothing to write for it.
void TZTRobotsFile::Parse(const QStringList &ALines)
{
    m_items.clear();
    m_errorCount = 0;
    TZTRobotsElement *group = nullptr; // the exclusion element lines go to
    for (const QString &raw : ALines) {
        const QString line = trimmed(raw);
        // A blank line closes the group: "Disallow: /a", blank, "Disallow: /b" gives two elements
        // with one record each, while without the blank it is one element with two.
        if (line.isEmpty()) {
            group = nullptr;
            continue;
        }
        if (line.startsWith(QLatin1Char('#'))) {
            TZTRobotsElement *comment = Add();
            comment->ElementType = reComment;
            comment->Comment = trimmed(line.mid(1));
            group = nullptr;
            continue;
        }
        if (startsWithField(line, QLatin1String("SITEMAP:"))) {
            TZTRobotsElement *sitemap = Add();
            sitemap->ElementType = reSitemap;
            splitField(line, sitemap->Value, sitemap->Comment);
            // A sitemap with an invalid address raises the error count but stays in the document,
            // so saving keeps it.
            if (!IsValidURL(sitemap->Value))
                ++m_errorCount;
            group = nullptr;
            continue;
        }
        const bool agent = startsWithField(line, QLatin1String("USER-AGENT:"));
        if (agent || startsWithField(line, QLatin1String("DISALLOW:"))) {
            // The group is created by its first record, so blank lines alone make no empty
            // elements. Its type is left at a new element's default, and Generate writes the
            // records only if that is reExclusion.
            if (!group)
                group = Add();
            TZTRobotsRecord *record = group->Records.Add();
            record->ItemType = agent ? RobotsUserAgent : RobotsDisallow;
            splitField(line, record->Name, record->Comments);
            continue;
        }
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // The name needs at least one character before the colon. "Crawl-delay: 5" becomes a
        // custom element, while "Crawl delay: 5" is refused for the blank inside the name and
        // counted as an error.
        if (colon >= 1 && IsValidRobotsFieldName(trimmed(line.left(colon)))) {
            TZTRobotsElement *custom = Add();
            custom->ElementType = reCustom;
            custom->Name = trimmed(line.left(colon));
            splitField(line, custom->Value, custom->Comment);
            group = nullptr;
            continue;
        }
        // Not a line of robots.txt: counted, and the group goes on.
        ++m_errorCount;
    }
}

// The document's order is kept, and the types of records are written as they are stored. Values
// pass through oneLine, so an element cannot spill into further lines.
void TZTRobotsFile::Generate(QStringList &ALines) const
{
    ALines.clear();
    for (const auto &element : m_items) {
        switch (element->ElementType) {
        case reExclusion:
            for (int i = 0; i < element->Records.Count(); ++i) {
                const TZTRobotsRecord *r = element->Records.Items(i);
                ALines << withComment(r->ItemType + QStringLiteral(": ") + r->Name, r->Comments);
            }
            break;
        case reSitemap:
            ALines << withComment(QStringLiteral("Sitemap: ") + element->Value, element->Comment);
            break;
        case reComment:
            ALines << oneLine(QStringLiteral("# ") + element->Comment);
            break;
        case reCustom:
            ALines << withComment(trimmed(element->Name) + QStringLiteral(": ") + trimmed(element->Value),
                                  element->Comment);
            break;
        }
        // The blank line after an element is what lets Parse tell two neighbouring exclusion
        // groups apart. Without it they would be read back as one.
        ALines << QString();
    }
}

QStringList TZTRobotsFile::Generate() const
{
    QStringList lines;
    Generate(lines);
    return lines;
}

// Reading comes before parsing, so a file that cannot be read throws and leaves the present
// document and its line break as they were.
void TZTRobotsFile::LoadFromFile(const QString &AFileName)
{
    QString lineBreak;
    const QStringList lines = SplitRobotsLines(ReadRobotsText(AFileName), &lineBreak);
    Parse(lines);
    m_lineBreak = lineBreak;
}

void TZTRobotsFile::SaveToFile(const QString &AFileName) const
{
    WriteRobotsLines(AFileName, Generate(), m_lineBreak);
}

// ---- names -------------------------------------------------------------------------

bool IsValidRobotsFieldName(const QString &AName)
{
    return std::none_of(AName.begin(), AName.end(), [](QChar c) {
        return c.unicode() <= 0x20 || c == QLatin1Char('#') || c == QLatin1Char('/') || c == QLatin1Char('\\');
    });
}

bool IsValidRobotsFieldText(const QString &AText)
{
    return !AText.contains(QLatin1Char('\r')) && !AText.contains(QLatin1Char('\n'));
}

// The texts are looked up at the time of the call. A list fetched before the data module has set
// them stays English and has to be fetched again.
QStringList RobotsElementTypeNames()
{
    // The data module's texts once it has set them, English before.
    const auto text = [](const QString &AText, const char *AEnglish) {
        return AText.isEmpty() ? QString::fromLatin1(AEnglish) : AText;
    };
    return {text(strsExclusion, "Robots Exclusion"), text(strsSitemap, "Sitemap"), text(strsComment, "Comments"),
            text(strsCustom, "Custom")};
}

bool IsRobotsItemType(const TZTRobotsRecord &ARecord, const QString &AItemType)
{
    return sameASCIIText(ARecord.ItemType, AItemType);
}

// ---- text ----------------------------------------------------------------------------

QString DecodeRobotsText(const QByteArray &ABytes)
{
    // The three bytes of a UTF-8 mark are dropped, as they would otherwise stick to the first line
    // and hide its field name.
    return vx::decodeUtf8OrSystem(ABytes.startsWith("\xEF\xBB\xBF") ? ABytes.mid(3) : ABytes);
}

// Accepts "\r", "\n" and "\r\n", also mixed, and reports the first one found, or "\n" for a text
// without breaks. Blank lines are kept, but a break at the end adds no empty line: "a\n" gives one
// line. ALineBreak may be null.
QStringList SplitRobotsLines(const QString &AText, QString *ALineBreak)
{
    QStringList lines;
    QString lineBreak;
    qsizetype start = 0;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << AText.mid(start, i - start);
        const bool crlf = c == QLatin1Char('\r') && i + 1 < AText.size() && AText.at(i + 1) == QLatin1Char('\n');
        if (lineBreak.isEmpty())
            lineBreak = crlf ? QStringLiteral("\r\n") : QString(c);
        // Skips the "\n" of a pair, which would otherwise count as a second break and add an empty
        // line.
        if (crlf)
            ++i;
        start = i + 1;
    }
    if (start < AText.size())
        lines << AText.mid(start);
    if (ALineBreak)
        *ALineBreak = lineBreak.isEmpty() ? QStringLiteral("\n") : lineBreak;
    return lines;
}

// Throws vx::Error when the file cannot be opened or read. The line break is worked out only when
// the caller asks for it.
QString ReadRobotsText(const QString &AFileName, QString *ALineBreak)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw vx::Error(QStringLiteral("Cannot open \"%1\": %2").arg(AFileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll can return part of the file on an error, so this check keeps a shortened text from
    // being taken for the whole.
    if (file.error() != QFileDevice::NoError)
        throw vx::Error(QStringLiteral("Cannot read \"%1\": %2").arg(AFileName, file.errorString()));
    const QString text = DecodeRobotsText(bytes);
    if (ALineBreak)
        SplitRobotsLines(text, ALineBreak);
    return text;
}

// The last line gets a break as well, so splitting the result with SplitRobotsLines gives the same
// lines back.
QString JoinRobotsLines(const QStringList &ALines, const QString &ALineBreak)
{
    QString text;
    for (const QString &line : ALines)
        text += line + ALineBreak;
    return text;
}

// The file is written as UTF-8 without a mark, also when it was read in the system code page.
void WriteRobotsLines(const QString &AFileName, const QStringList &ALines, const QString &ALineBreak)
{
    const QByteArray bytes = JoinRobotsLines(ALines, ALineBreak).toUtf8();
    vx::saveFileSafely(AFileName, [&](QIODevice &AOut) {
        // A short write counts as a failure like an error does, and the exception carries it out
        // of the callback.
        if (AOut.write(bytes) != bytes.size())
            throw vx::Error(AOut.errorString());
    });
}
