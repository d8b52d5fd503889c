/*
 * Keeps a project's list of meta tags, writes it as lines of markup and merges those lines into
 * web pages. SetContent parses a page and hands its named metas to AddTag, which sorts them by
 * kind and owns the resulting tags. GetContent turns that list into one block, Dublin Core lines
 * first, and both SaveToFile and InsertInHTMLText build on it. The merge works on positions in the
 * unchanged page text, marks its edits with two spare characters, and replaces the caller's text
 * only when it has succeeded. DTDVersion, UseDC and the encode flag steer what is accepted and how
 * it is written.
 */
#include "pagetools/MetaProj.h"

#include "pagetools/ztHTMLEditorTools.h"

#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "web/HTMLParser.h"
#include "web/ThisAndThat.h"
#include "web/htmlmisc.h"
#include "web/intetimes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QLocale>
#include <QSet>

namespace {

const QString kDCHref = QStringLiteral("http://purl.org/dc/elements/1.1/");

// The result has to begin with "<link": InsertInHTMLText knows the line by that start and puts it
// ahead of the page's old metas.
QString dcLink(bool xhtml)
{
    return xhtml ? QStringLiteral("<link rel=\"schema.dc\" href=\"%1\" />").arg(kDCHref)
                 : QStringLiteral("<link rel=\"schema.DC\" href=\"%1\">").arg(kDCHref);
}

bool isXHTML(TDTDVersion v)
{
    // Any other DTD version gets upper-case HTML tags without the closing slash.
    return v == dtdXHTML1;
}

// What can end or open markup inside a double-quoted attribute value (a
// tolerant reader may end the tag at any '>'); line breaks and other control
// characters become blanks, so that every meta stays on its line.
QString escapeAttribute(const QString &AText)
{
    QString out;
    out.reserve(AText.size());
    for (QChar c : AText) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        default: out += c.unicode() < 32 ? QChar(u' ') : c;
        }
    }
    return out;
}

// The first non-empty one of scheme and name picks the form, and AEquiv is written only when both
// are empty. AContent goes in as it is, so the caller must have escaped it; the other values are
// escaped here.
QString metaLine(TDTDVersion v, const QString &AScheme, const QString &AName, const QString &AEquiv,
                 const QString &AContent)
{
    const bool x = isXHTML(v);
    // XHTML output lowers the names as well, so "DC.Title" is written as "dc.title". The content
    // keeps its case.
    const auto attr = [x](const QString &s) { return escapeAttribute(x ? s.toLower() : s); };
    QString line;
    // The arg call with several values fills all places in one pass, so a "%2" inside a name or
    // content is not taken for a placeholder.
    if (!AScheme.isEmpty())
        line = (x ? QStringLiteral("<meta scheme=\"%1\" name=\"%2\" content=\"%3\" />")
                  : QStringLiteral("<META SCHEME=\"%1\" NAME=\"%2\" CONTENT=\"%3\">"))
                   .arg(attr(AScheme), attr(AName), AContent);
    else if (!AName.isEmpty())
        line = (x ? QStringLiteral("<meta name=\"%1\" content=\"%2\" />")
                  : QStringLiteral("<META NAME=\"%1\" CONTENT=\"%2\">"))
                   .arg(attr(AName), AContent);
    else
        line = (x ? QStringLiteral("<meta http-equiv=\"%1\" content=\"%2\" />")
                  : QStringLiteral("<META HTTP-EQUIV=\"%1\" CONTENT=\"%2\">"))
                   .arg(attr(AEquiv), AContent);
    return line.trimmed();
}

// An attribute of a meta as read from a page: references decoded, control
// characters as blanks (as they are written), so that a content of control
// characters reads as the empty content it is written as.
QString attributeOf(const TTagNode *ANode, QStringView AName)
{
    // Decoding comes first, so that a control character written as a reference also ends up as a
    // blank.
    QString s = DecodeMetaContent(ANode->ParamValue(AName));
    for (QChar &c : s)
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    return s;
}

// A content written as blanks only (control characters are written as blanks).
bool isBlankContent(const QString &AText)
{
    // An empty text counts as blank too. GetContent leaves blank tags out and InsertInHTMLText
    // lets them replace nothing, so both must use this same test.
    for (QChar c : AText)
        if (c.unicode() >= 32 && !c.isSpace())
            return false;
    return true;
}

bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A meta element that declares the page's character set.
bool isCharsetMeta(const TTagNode *node)
{
    return !node->ParamValue(u"charset").isEmpty()
           || sameText(node->ParamValue(u"http-equiv"), QStringLiteral("content-type"));
}

// Unfinished tags right before a tag at ABegin ("<b and <meta ...>"): the
// parser ends them at the tag's "<", dropping a start tag's text and keeping a
// declaration's or end tag's text. Once the tag is removed they would run on
// into the text behind it and form an element there. Returns where they start
// (ABegin when there are none); AKeep gets the text the parser made of them.
qsizetype unfinishedTagsBefore(const QString &AText, qsizetype ABegin, QString &AKeep)
{
    AKeep.clear();
    // With ABegin at 0 the search below would start from -1, which Qt takes as the last character
    // of the text.
    if (ABegin <= 0)
        return ABegin;
    // Looks for the first "<" behind the last ">" before the tag. In "<p>a </b <meta" the tag
    // starts at 9 and the last ">" is at 2, so first is 5. The loop then keeps "b ", the text from
    // 7 up to 9.
    const qsizetype first = AText.indexOf(QLatin1Char('<'), AText.lastIndexOf(QLatin1Char('>'), ABegin - 1) + 1);
    if (first < 0 || first >= ABegin)
        return ABegin;
    for (qsizetype at = first; at < ABegin;) {
        qsizetype next = AText.indexOf(QLatin1Char('<'), at + 1);
        if (next < 0 || next > ABegin)
            next = ABegin;
        // A "<" directly followed by the next one has no kind. This also ensures that the length
        // next - at - 2 below is never negative, which mid would take as "up to the end".
        const char16_t kind = at + 1 < next ? AText.at(at + 1).unicode() : 0;
        if (kind == u'!' || kind == u'?' || kind == u'/')
            AKeep += QStringView(AText).mid(at + 2, next - at - 2);
        at = next;
    }
    return first;
}

// Two private-use characters the text does not hold, as markers of edits.
bool freeMarkers(const QString &text, QChar &a, QChar &b)
{
    // Both characters must be absent from the page, otherwise its own text would be taken for a
    // mark and removed or replaced. With fewer than two free ones the caller gives up and leaves
    // the page alone.
    QList<QChar> found;
    for (char16_t c = 0xE000; c < 0xF8FF && found.size() < 2; ++c)
        if (!text.contains(QChar(c)))
            found.append(QChar(c));
    if (found.size() < 2)
        return false;
    a = found[0];
    b = found[1];
    return true;
}

} // namespace

// ------------------------------------------------------------ free functions

THistoryType GetHistoryType(const QString &AName)
{
    // The order of the tests matters: relations are found by a part of the name, then the listed
    // names exactly, then anything else holding "DC." is dcSimple. "DC.Date.Created" gives dcDate,
    // "DC.Title" gives dcSimple and "keywords" gives dcStandart.
    const QString u = AName.toUpper();
    static const QHash<QString, THistoryType> exact = {
        {QStringLiteral("DC.LANGUAGE"), dcLanguage},       {QStringLiteral("DC.SUBJECT"), dcSubject},
        {QStringLiteral("DC.DESCRIPTION"), dcDescription}, {QStringLiteral("DC.IDENTIFIER"), dcIdentifier},
        {QStringLiteral("DC.SOURCE"), dcSource},           {QStringLiteral("DC.RIGHTS"), dcRights},
        {QStringLiteral("DC.TYPE"), dcType},               {QStringLiteral("DC.FORMAT"), dcFormat},
        {QStringLiteral("DC.FORMAT.EXTENT"), dcFormat},    {QStringLiteral("DC.FORMAT.MEDIUM"), dcFormat},
        {QStringLiteral("DC.DATE"), dcDate},               {QStringLiteral("DC.DATE.AVAILABLEATED"), dcDate},
        {QStringLiteral("DC.DATE.CREATED"), dcDate},       {QStringLiteral("DC.DATE.ISSUED"), dcDate},
        {QStringLiteral("DC.DATE.MODIFIED"), dcDate},      {QStringLiteral("DC.DATE.VALID"), dcDate},
        {QStringLiteral("DC.COVERAGE.TEMPORAL"), dcDate},
    };
    if (u.contains(QLatin1String("DC.RELATION")))
        return dcRelation;
    if (const auto it = exact.constFind(u); it != exact.constEnd())
        return *it;
    return u.contains(QLatin1String("DC.")) ? dcSimple : dcStandart;
}

const QList<TSpecialSymbol> &SpecialSymbols()
{
    static const QList<TSpecialSymbol> table = [] {
        static QList<QByteArray> names; // keeps the entity texts alive
        QList<TSpecialSymbol> t;
        const auto add = [&t](char16_t c, const QByteArray &name) {
            // The table holds plain pointers into these byte arrays. When the list grows it moves
            // the array objects but not their heap text, so pointers taken earlier stay valid.
            names.append("&" + name + ";");
            t.append({c, names.last().constData()});
        };
        // The ampersand has no entry on purpose of order: TMetaTag::GetContent encodes text that
        // is already escaped, and a second pass would turn "&amp;" into "&amp;amp;".
        add(u'"', "quot");
        add(u'<', "lt");
        add(u'>', "gt");
        for (char16_t c = 161; c <= 255; ++c)
            if (c != 182)
                add(c, Latin1EntityName(QChar(c)).toLatin1());
        add(8211, "ndash");
        add(8212, "mdash");
        add(8216, "lsquo");
        add(8217, "rsquo");
        add(8220, "ldquo");
        add(8221, "rdquo");
        add(8364, "euro");
        return t;
    }();
    return table;
}

namespace {
// Built once from SpecialSymbols and shared by EncodeSpecialSymbols and HasSpecialSymbols, so that
// both agree on which characters count.
const QHash<char16_t, QString> &symbolToEntity()
{
    static const QHash<char16_t, QString> map = [] {
        QHash<char16_t, QString> m;
        for (const TSpecialSymbol &s : SpecialSymbols())
            m.insert(s.Char, QString::fromLatin1(s.Entity));
        return m;
    }();
    return map;
}
} // namespace

QString EncodeSpecialSymbols(const QString &AText)
{
    const auto &map = symbolToEntity();
    QString out;
    out.reserve(AText.size());
    for (QChar c : AText) {
        const auto it = map.constFind(c.unicode());
        out += it != map.constEnd() ? *it : QString(c);
    }
    return out;
}

// Makes a single pass: decoded text is appended and not scanned again, so a reference that yields
// "&" does not start another one.
QString DecodeMetaContent(const QString &AText)
{
    static const QHash<QString, QChar> names = [] {
        QHash<QString, QChar> m;
        for (const TSpecialSymbol &s : SpecialSymbols()) {
            const QString e = QString::fromLatin1(s.Entity);
            // Drops the leading "&" and the closing ";", so "&euro;" is stored under "euro". The
            // lookup is case-sensitive.
            m.insert(e.mid(1, e.size() - 2), QChar(s.Char));
        }
        return m;
    }();
    if (!AText.contains(QLatin1Char('&')))
        return AText;
    QString out;
    qsizetype i = 0;
    while (i < AText.size()) {
        if (AText[i] == QLatin1Char('&')) {
            const qsizetype semi = AText.indexOf(QLatin1Char(';'), i + 1);
            // Refuses an empty name, a missing semicolon (-1) and names longer than 9 characters.
            // For "&euro;" at 0 the semicolon is at 5, the name is the 4 characters from 1, and
            // reading goes on at 6.
            if (semi > i + 1 && semi - i <= 10) {
                const QString name = AText.mid(i + 1, semi - i - 1);
                QString decoded;
                if (const auto it = names.constFind(name); it != names.constEnd())
                    decoded = *it;
                else
                    decoded = DecodeEntity(name);
                if (!decoded.isEmpty()) {
                    out += decoded;
                    i = semi + 1;
                    continue;
                }
            }
        }
        // A "&" that starts no known reference is copied alone. The text behind it is still
        // scanned, so a real reference that follows soon after is found.
        out += AText[i++];
    }
    return out;
}

bool IsExpiryWord(const QString &AText)
{
    const QString t = AText.trimmed();
    return sameText(t, QStringLiteral("never")) || t == QLatin1String("0");
}

// Tries the ISO form, then an internet date, then the system's short format. Empty text, an expiry
// word and unreadable text all give an invalid date, so callers must check isValid.
QDate ExpiryDateOf(const QString &AText)
{
    const QString t = AText.trimmed();
    if (t.isEmpty() || IsExpiryWord(t))
        return {};
    QDate d = QDate::fromString(t, Qt::ISODate);
    if (d.isValid())
        return d;
    // A result of zero counts as not read and leads on to the last attempt.
    if (const TDateTime v = InternetDateToDateTime(t); v != 0)
        return vx::toQDateTime(v).date();
    // This reading depends on the machine's locale, which is why it comes after the two fixed
    // forms. A year read as 1905 becomes 2005, while 1975 stays.
    d = QLocale::system().toDate(t, QLocale::ShortFormat);
    if (d.isValid() && d.year() < 1950)
        d = d.addYears(100); // a two-digit year of an old file
    return d;
}

// This is the form kept in a tag's Content. ExpiryDateOf tries it first, so a stored date reads
// back the same under any system locale.
QString ExpiryDateText(const QDate &ADate)
{
    return ADate.toString(Qt::ISODate);
}

QString ExpiryHeaderDate(const QDate &ADate)
{
    // The date gets the current time of day and is then moved to UTC, so the written day can
    // differ from ADate by one and the text changes from call to call. The C locale keeps day and
    // month names English.
    const QDateTime local(ADate, vx::toQDateTime(vx::Now()).time());
    return QLocale::c().toString(local.toUTC(), QStringLiteral("ddd, d MMM yyyy hh:mm:ss"))
           + QStringLiteral(" GMT");
}

QString InsertLogFormat(int AResult)
{
    // The numbers are the results of InsertInHTMLFile; values other than 0, 1 and 2 share the
    // write failure text.
    switch (AResult) {
    case 0: return QStringLiteral("%1: Successfully inserted.");
    case 1: return QStringLiteral("%1: Head section not found.");
    case 2: return QStringLiteral("%1: File not found.");
    default: return QStringLiteral("%1: The file could not be written.");
    }
}

QString InsertLogLine(int AResult, const QString &AFileName)
{
    return InsertLogFormat(AResult).arg(AFileName);
}

QStringList InsertFolderFiles(const QString &AFolder)
{
    const QDir dir(AFolder);
    QStringList files;
    // The pattern needs a dot somewhere before "htm", so "a.html" and "a.shtml" match, and so does
    // "a.html.bak". Subfolders are not searched, and a folder that does not exist gives an empty
    // list.
    for (const QString &name : dir.entryList({QStringLiteral("*.*htm*")}, QDir::Files, QDir::Name))
        files.append(dir.absoluteFilePath(name));
    return files;
}

// ------------------------------------------------------------------ TMetaTag

bool TMetaTag::IsExpires() const
{
    // A tag with a name is written as a name tag: its name decides.
    return sameText(Name.isEmpty() ? Equiv : Name, QStringLiteral("expires"));
}

// Gives the text ready to stand inside a quoted attribute, as metaLine expects it. For an expiry
// tag this can change the tag itself.
QString TMetaTag::GetContent()
{
    if (IsExpires()) {
        if (IsExpiryWord(Content))
            return Content.trimmed();
        const QDate d = ExpiryDateOf(Content);
        if (!d.isValid()) {
            // An unreadable date is replaced in the tag, not just in the output, so later readers
            // of Content find the same word that was written.
            Content = QStringLiteral("NEVER");
            return Content;
        }
        return ExpiryHeaderDate(d);
    }
    // Escaping has to come before the entities: the other way round, the "&" of each new entity
    // would be escaped again.
    const QString escaped = escapeAttribute(Content);
    return Encode ? EncodeSpecialSymbols(escaped) : escaped;
}

// ----------------------------------------------------------------- TMetaProj

TMetaProj::TMetaProj() = default;
TMetaProj::~TMetaProj() = default;

void TMetaProj::changed()
{
    if (OnChanged)
        OnChanged();
}

// Tags carry their own copy of the flag, so the present ones are updated here, while later ones
// take m_encode in AddTag.
void TMetaProj::SetEncode(bool AValue)
{
    m_encode = AValue;
    for (const auto &t : m_tags)
        t->Encode = AValue;
}

// Also forgets the encode flag and the file name, so a loader has to set the name after this call.
// UseDC and DTDVersion stay as they are.
void TMetaProj::Clear()
{
    m_tags.clear();
    m_encode = false;
    CurrentFileName.clear();
    changed();
}

// Destroys the tag, so pointers to it from AddTag or GetStandartTag must not be used afterwards.
// An index out of range is ignored, including the -1 of GetMetaID.
void TMetaProj::Delete(int AIndex)
{
    if (AIndex < 0 || AIndex >= int(m_tags.size()))
        return;
    m_tags.erase(m_tags.begin() + AIndex);
    changed();
}

// A given AName decides alone and AEquiv is then not looked at. A search by AEquiv finds nameless
// tags only, and two empty arguments find nothing.
TMetaTag *TMetaProj::GetStandartTag(const QString &AName, const QString &AEquiv) const
{
    for (const auto &t : m_tags) {
        if (!AName.isEmpty()) {
            if (sameText(t->Name, AName))
                return t.get();
        } else if (!AEquiv.isEmpty() && t->Name.isEmpty() && sameText(t->Equiv, AEquiv)) {
            return t.get();
        }
    }
    return nullptr;
}

// Returns null for a Dublin Core name while UseDC is off. Otherwise the project owns the returned
// tag, and the pointer holds until that tag is deleted or the list is cleared.
TMetaTag *TMetaProj::AddTag(const QString &AName, const QString &AContent, const QString &ASchema,
                            const QString &AEquiv)
{
    const THistoryType kind = GetHistoryType(AName);
    if (kind != dcStandart && !UseDC)
        return nullptr;
    // Standard tags are unique by name or equiv, so a second "keywords" overwrites the first.
    // Dublin Core tags may repeat, and each call adds a new one.
    TMetaTag *tag = kind == dcStandart ? GetStandartTag(AName, AEquiv) : nullptr;
    std::unique_ptr<TMetaTag> created;
    if (!tag) {
        created = std::make_unique<TMetaTag>();
        tag = created.get();
    }
    tag->Name = AName;
    tag->Equiv = AEquiv;
    tag->Schema = ASchema;
    tag->Content = AContent;
    // IsExpires reads Name and Equiv, so they must be set before this. A readable date is stored
    // in ISO form; an unreadable one stays as given until it is written.
    if (tag->IsExpires() && !IsExpiryWord(AContent)) {
        if (const QDate d = ExpiryDateOf(AContent); d.isValid())
            tag->Content = ExpiryDateText(d);
    }
    // GetContent and InsertInHTMLText pass over tags without this mark.
    tag->Generated = true;
    tag->MetaType = kind;
    tag->Encode = m_encode;
    if (created) {
        // The ID is the list size at the time of adding. Delete does not renumber the rest, so a
        // tag's position comes from GetMetaID instead.
        created->ID = int(m_tags.size());
        m_tags.push_back(std::move(created));
    }
    changed();
    return tag;
}

// Changes only the content of an existing tag and keeps its schema and flags. An empty content
// leaves the tag in the list, but it is no longer written.
void TMetaProj::SetStandartTag(const QString &AName, const QString &AContent, const QString &AEquiv)
{
    if (TMetaTag *t = GetStandartTag(AName, AEquiv)) {
        t->Content = AContent;
        if (t->IsExpires() && !IsExpiryWord(AContent))
            if (const QDate d = ExpiryDateOf(AContent); d.isValid())
                t->Content = ExpiryDateText(d);
        changed();
        // AddTag reports its own change, so returning here keeps it to one notification per call.
        return;
    }
    AddTag(AName, AContent, QString(), AEquiv);
}

void TMetaProj::RemoveStandartTag(const QString &AName, const QString &AEquiv)
{
    if (TMetaTag *t = GetStandartTag(AName, AEquiv))
        Delete(GetMetaID(t));
}

int TMetaProj::GetMetaID(const TMetaTag *ATag) const
{
    for (int i = 0; i < int(m_tags.size()); ++i)
        if (m_tags[i].get() == ATag)
            return i;
    return -1;
}

// Tells whether encoding would alter some content beyond the plain escaping, apart from quotes and
// angle brackets, which are in the table as well.
bool TMetaProj::HasSpecialSymbols() const
{
    const auto &map = symbolToEntity();
    for (const auto &t : m_tags)
        for (QChar c : t->Content.trimmed())
            if (map.contains(c.unicode()))
                return true;
    return false;
}

// Lines are joined with CR LF and the last one has no line break. InsertInHTMLText splits at the
// same pair, which works because escapeAttribute leaves no line break inside a content.
QString TMetaProj::GetContent()
{
    QStringList lines;
    bool dcWritten = false;
    if (UseDC) {
        for (const auto &t : m_tags) {
            if (t->MetaType == dcStandart || !t->Generated || isBlankContent(t->Content))
                continue;
            // The word "NONE" stands for no scheme. It is cleared in the tag itself, so that
            // metaLine takes the form without a scheme attribute.
            if (sameText(t->Schema, QStringLiteral("NONE")))
                t->Schema.clear();
            lines.append(metaLine(DTDVersion, t->Schema, t->Name, QString(), t->GetContent()));
            dcWritten = true;
        }
    }
    for (const auto &t : m_tags) {
        if (t->MetaType != dcStandart || !t->Generated || isBlankContent(t->Content))
            continue;
        if (t->Name.isEmpty() && t->Equiv.isEmpty())
            continue;
        lines.append(metaLine(DTDVersion, QString(), t->Name, t->Equiv, t->GetContent()));
    }
    // The schema link is needed only when a Dublin Core line was written, and it has to be the
    // first line.
    if (!lines.isEmpty() && dcWritten)
        lines.prepend(dcLink(isXHTML(DTDVersion)));
    return lines.join(QStringLiteral("\r\n"));
}

// Replaces the whole list. Since AddTag reuses standard tags, the last of several metas with the
// same name wins, and OnChanged runs for the clearing and again for each tag taken.
void TMetaProj::SetContent(const QString &AHTML)
{
    Clear();
    THTMLParser parser;
    parser.Parse(AHTML);
    TTagNodeList metas;
    parser.Tree()->GetTags(QStringLiteral("meta"), &metas);
    for (TTagNode *m : metas) {
        const QString name = attributeOf(m, u"name");
        const QString equiv = attributeOf(m, u"http-equiv");
        if (name.isEmpty() && equiv.isEmpty())
            continue;
        AddTag(name, attributeOf(m, u"content"), attributeOf(m, u"scheme"), equiv);
    }
}

void TMetaProj::LoadFromString(const QString &AHTML)
{
    SetContent(AHTML);
    if (OnLoadDokument)
        OnLoadDokument();
}

// Throws vx::Error before the list is touched when the file is missing or cannot be opened, so the
// old project survives a failed load.
void TMetaProj::LoadFromFile(const QString &AFileName)
{
    QFile f(AFileName);
    if (!QFileInfo(AFileName).isFile())
        throw vx::Error(QStringLiteral("The file \"%1\" does not exist.").arg(AFileName));
    if (!f.open(QIODevice::ReadOnly))
        throw vx::Error(QStringLiteral("The file \"%1\" cannot be read: %2").arg(AFileName, f.errorString()));
    const QByteArray bytes = f.readAll();
    QString text = DecodeEditorBytes(bytes).Text;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    LoadFromString(text);
    // Has to follow LoadFromString, which clears the name; an OnLoadDokument handler therefore
    // still sees it empty. Only an "mtg" file is remembered, so tags read from a web page have no
    // project file.
    CurrentFileName = QFileInfo(AFileName).suffix().compare(QLatin1String("mtg"), Qt::CaseInsensitive) == 0
                          ? AFileName
                          : QString();
}

void TMetaProj::SaveToFile(const QString &AFileName)
{
    QString name = AFileName;
    // "page" becomes "page.mtg", while "page.txt" keeps its suffix.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".mtg");
    // UTF-8 with its mark: every content survives and readers see the encoding.
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + GetContent().toUtf8();
    vx::saveFileSafely(name, [&bytes](QIODevice &out) { out.write(bytes); });
    // Reached only if saving did not throw, so a failed save keeps the former name.
    CurrentFileName = name;
}

int TMetaProj::InsertInHTMLStrings(QStringList &AStrings)
{
    QString text = AStrings.join(QLatin1Char('\n'));
    const int result = InsertInHTMLText(text);
    // The list is rebuilt only on success; after any other result it is as the caller passed it.
    if (result == 0)
        AStrings = text.split(QLatin1Char('\n'));
    return result;
}

// Returns 0 when done, 1 when there is no usable head or no place for the block, and 2 for blank
// text. AText is assigned only at the very end, so each failure leaves it unchanged.
int TMetaProj::InsertInHTMLText(QString &AText, bool ASystemCodePage)
{
    if (AText.trimmed().isEmpty())
        return 2;
    QChar removed, insertAt;
    if (!freeMarkers(AText, removed, insertAt))
        return 1;
    THTMLParser parser;
    parser.Parse(AText);
    TTagNodeList heads;
    parser.Tree()->GetTags(QStringLiteral("head"), &heads);
    TTagNode *head = heads.Count() > 0 ? heads[0] : nullptr;
    // TagEndPos - 1 is used as the index just behind the tag: for "<head>" at the start of the
    // text that is 6, where the block goes. It may equal the text's size when nothing follows.
    if (!head || head->TagEndPos < 1 || head->TagEndPos - 1 > AText.size())
        return 1;

    // A meta taken out of the page: its decoded attributes for matching and rewriting, and its
    // source text for metas that have none of the three names.
    struct TOld
    {
        QString Scheme, Name, Equiv, Content, Text;
    };
    struct TEdit
    {
        int Begin, End; // End == Begin: the insertion point
        QString Keep;   // text written in place of a removed range
    };
    // A removed element takes the unfinished tags before it along, so that the
    // rest of the page reads as it did.
    const auto removal = [&AText](int b, int e) {
        TEdit edit{b, e, QString()};
        edit.Begin = int(unfinishedTagsBefore(AText, b, edit.Keep));
        return edit;
    };
    QList<TOld> old;
    QList<TEdit> edits;
    bool pageHasCharset = false;
    TTagNodeList metas;
    parser.Tree()->GetTags(QStringLiteral("meta"), &metas);
    for (TTagNode *m : metas) {
        const int b = m->TagPos, e = m->TagEndPos - 1;
        // Positions that do not describe a real range of the text are passed over, and such a meta
        // stays in the page.
        if (b < 0 || e <= b || e > AText.size())
            continue;
        // The page's own charset declaration stays where it is.
        if (isCharsetMeta(m)) {
            pageHasCharset = true;
            continue;
        }
        old.append({attributeOf(m, u"scheme"), attributeOf(m, u"name"), attributeOf(m, u"http-equiv"),
                    attributeOf(m, u"content"), AText.mid(b, e - b)});
        edits.append(removal(b, e));
    }
    // The Dublin Core schema link goes with the metas; the block brings its own.
    TTagNodeList links;
    parser.Tree()->GetTags(QStringLiteral("link"), &links);
    for (TTagNode *l : links) {
        const int b = l->TagPos, e = l->TagEndPos - 1;
        // The comparison ignores case, so it finds both spellings that dcLink writes.
        if (b >= 0 && e > b && e <= AText.size() && sameText(l->ParamValue(u"rel"), QStringLiteral("schema.dc")))
            edits.append(removal(b, e));
    }
    edits.append({head->TagEndPos - 1, head->TagEndPos - 1, QString()});
    // The insertion point goes before a meta that starts right behind the head tag.
    std::stable_sort(edits.begin(), edits.end(), [](const TEdit &a, const TEdit &b) {
        return a.Begin < b.Begin || (a.Begin == b.Begin && a.End - a.Begin < b.End - b.Begin);
    });

    QString text;
    text.reserve(AText.size() + 256);
    int at = 0;
    // Copies the untouched text between the edits and puts one marker in place of each. "at" is
    // the position in AText up to which everything is dealt with.
    for (const TEdit &e : edits) {
        if (e.Begin < at)
            continue; // overlapping ranges of malformed markup: the first one counts
        text += QStringView(AText).mid(at, e.Begin - at);
        text += e.Keep;
        text += e.End == e.Begin ? insertAt : removed;
        at = e.End;
    }
    text += QStringView(AText).mid(at);

    // The new block: the project's metas, after the old ones it does not replace.
    const QString block = GetContent();
    QStringList newLines = block.isEmpty() ? QStringList() : block.split(QStringLiteral("\r\n"));
    QString link;
    // The link is taken out of the block so that it can stand before the old metas that are kept.
    if (!newLines.isEmpty() && newLines.first().startsWith(QLatin1String("<link"), Qt::CaseInsensitive))
        link = newLines.takeFirst();
    // The prefixes keep names and equivs apart, so a name "refresh" does not replace an http-equiv
    // "refresh". As in GetStandartTag, a name outranks an equiv, and case is ignored.
    QSet<QString> replaced;
    for (const auto &t : m_tags)
        if (t->Generated && !isBlankContent(t->Content))
            replaced.insert(t->Name.isEmpty() ? QStringLiteral("e:") + t->Equiv.toLower()
                                              : QStringLiteral("n:") + t->Name.toLower());
    QStringList lines;
    if (!link.isEmpty())
        lines.append(link);
    for (const TOld &o : old) {
        const QString key = o.Name.isEmpty() ? QStringLiteral("e:") + o.Equiv.toLower()
                                             : QStringLiteral("n:") + o.Name.toLower();
        if (replaced.contains(key))
            continue;
        // A meta known only by other attributes cannot be rebuilt by metaLine, so its source text
        // is put back. The others are rewritten in the project's DTD form, with the decoded
        // content escaped again.
        if (o.Scheme.isEmpty() && o.Name.isEmpty() && o.Equiv.isEmpty())
            lines.append(o.Text);
        else
            lines.append(metaLine(DTDVersion, o.Scheme, o.Name, o.Equiv, escapeAttribute(o.Content)));
    }
    for (const QString &l : newLines) {
        // The page keeps its own character set declaration.
        if (pageHasCharset && (l.contains(QLatin1String("content-type"), Qt::CaseInsensitive)
                               && l.contains(QLatin1String("http-equiv"), Qt::CaseInsensitive)))
            continue;
        lines.append(l);
    }

    // Lines the removals left empty go; the others stay.
    QStringList kept;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // A line holding only blanks and removal marks is dropped, while lines that were empty
        // before stay. The line with the insertion mark is kept in any case, as the place for the
        // block would be lost with it.
        if (line.contains(removed) && !line.contains(insertAt)) {
            QString rest = line;
            rest.remove(removed);
            if (rest.trimmed().isEmpty())
                continue;
        }
        kept.append(line);
    }
    text = kept.join(QLatin1Char('\n'));
    text.remove(removed);
    const qsizetype mark = text.indexOf(insertAt);
    if (mark < 0)
        return 1; // malformed markup hid the head's end: the page stays as it is
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), mark);
    // With CR LF line ends this still holds the "\r", which counts as blank in the tests below.
    const QString restOfLine = text.mid(mark + 1, lineEnd < 0 ? -1 : lineEnd - mark - 1);
    // The new lines end as the head tag's line ends.
    const bool crlf = lineEnd < 0 ? AText.contains(QLatin1String("\r\n"))
                                  : lineEnd > 0 && text.at(lineEnd - 1) == QLatin1Char('\r');
    const QString lineBreak = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    // For "<head>", CR LF, "<title>" and new lines A and B, the insert is CR LF, A, CR LF, B. The
    // old "\r" behind the head tag is removed and added again after B, so that each line keeps a
    // full CR LF. If text follows the head tag on its line, a line break after B moves that text
    // to its own line.
    QString insert = lines.isEmpty() ? QString() : lineBreak + lines.join(lineBreak);
    if (!lines.isEmpty() && !restOfLine.trimmed().isEmpty()) {
        insert += lineBreak;
    } else if (!lines.isEmpty()) {
        // The head tag ends its line: the new lines end it instead.
        text.remove(mark + 1, restOfLine.size());
        if (lineEnd >= 0 && crlf)
            insert += QLatin1Char('\r');
    }
    // Only the inserted block goes through this; the page's own text is not converted.
    if (ASystemCodePage)
        insert = NumericReferencesForCp1252(insert);
    text.replace(mark, 1, insert);
    AText = text;
    return 0;
}

int TMetaProj::InsertInHTMLFile(const QString &AFileName)
{
    QFile f(AFileName);
    if (!QFileInfo(AFileName).isFile() || !f.open(QIODevice::ReadOnly))
        return 2;
    TEditorText file = DecodeEditorBytes(f.readAll());
    // The handle is closed before the same path is written, since an open file can block its
    // replacement on Windows.
    f.close();
    // Any failure becomes 1 here, even the 2 for blank text, because 2 from this method means that
    // the file is missing or cannot be opened.
    if (InsertInHTMLText(file.Text, !file.IsUTF8) != 0)
        return 1;
    try {
        // Uses the encoding flag found on reading, so the page is written back in the kind of
        // encoding it had. A vx::Error while encoding or saving gives 3.
        const QByteArray bytes = EncodeEditorText(file.Text, file.IsUTF8);
        vx::saveFileSafely(AFileName, [&bytes](QIODevice &out) { out.write(bytes); });
    } catch (const vx::Error &) {
        return 3;
    }
    return 0;
}
