/*
 * Turns a page's HTML into SEO figures and pulls ranked addresses out of search engine result
 * pages. On the page side, a file is read and decoded, parsed once into a tag tree, and queried
 * tag by tag to refill the item's fields, with the loaded flag set last. On the ranking side, a
 * caller builds a first query address, feeds the fetched page to the extractor, and builds further
 * addresses while the extractor answers true. That loop's state, the page value, the counter and
 * the address list, belongs to the caller and is passed by reference. Engine settings supply the
 * markers, page size and limits.
 */
#include "web/ztRankThread.h"

#include "core/ClientDataSet.h"
#include "platform/Cp1252.h"
#include "web/HTMLParser.h"
#include "web/ThisAndThat.h"
#include "web/htmlmisc.h"
#include "web/ztRankEngines_v7.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QString decoded(const QString &s)
{
    return DecodeHTMLEntities(s, false);
}

QString decodedTrimmed(const QString &s)
{
    return vx::trimmedBlanks(decoded(s));
}

// A UTF-8 page read as single bytes gets its characters back. A text that
// holds characters the system code page lacks was decoded already and is
// left alone, and so is one whose bytes are not UTF-8.
QString repairUtf8(const QString &text)
{
    // Text that was read byte by byte can be turned back into its bytes without loss. One
    // character outside the code page rules that out, so the text is returned as it is.
    for (QChar c : text)
        if (vx::systemCodePageByte(c) < 0)
            return text;
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a next call. The bytes C3 A9, read as two characters in Windows-1252, become one "é",
    // while a lone E9 is an error and the text stays.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString result = decoder(vx::toSystemCodePage(text));
    if (decoder.hasError() || vx::trimBlanks(result).isEmpty())
        return text;
    return result;
}

// Text that is not entirely a number counts as 0, so a width of "50%" or "20px" gives an image no
// area.
int toIntDef0(const QString &s)
{
    bool ok = false;
    const int v = s.toInt(&ok);
    return ok ? v : 0;
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 r;
    // An addition overflows only when both operands have the same sign, so the sign of b tells
    // which limit to return.
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return r;
}

} // namespace

// The lists are made once and their pointers are const. Parsing clears and refills them, so a
// pointer taken from the item stays good across reloads.
TTop10Item::TTop10Item(QObject *parent)
    : TCollectionItem(parent), DuplicatedMeta(new TStrings(this)), H1s(new TStrings(this)),
      HNs(new TStrings(this)), Bolds(new TStrings(this)), Alts(new TStrings(this)),
      Comments(new TStrings(this)), Links(new TStrings(this))
{
}

// Exceptions from decoding or parsing end here as a false loaded flag, so callers check Loaded()
// instead of catching. If opening or reading fails, DocSource keeps its former text; if parsing
// fails, it already holds the new one.
void TTop10Item::LoadFromFile(const QString &AFileName)
{
    try {
        QFile f(AFileName);
        if (!f.open(QIODevice::ReadOnly)) {
            m_loaded = false;
            return;
        }
        const QByteArray bytes = f.readAll();
        // readAll returns whatever it got before an error, so the error state has to be asked for
        // separately or a partial page would be parsed.
        if (f.error() != QFileDevice::NoError) {
            m_loaded = false;
            return;
        }
        if (auto encoding = QStringConverter::encodingForData(bytes)) {
            QStringDecoder decoder(*encoding);
            DocSource = decoder(bytes);
            // A byte-order mark still in the text would become the first character of the page.
            if (DocSource.startsWith(QChar(0xFEFF)))
                DocSource.remove(0, 1);
        } else {
            DocSource = vx::fromSystemCodePage(bytes);
        }
        ParseHTMLSource(DocSource);
    } catch (...) {
        m_loaded = false;
    }
}

// URL must be set before the call, because the nofollow count compares link targets with it. The
// one tag list is reused for each query, so counts and nodes have to be read before the next
// GetTags.
void TTop10Item::ParseHTMLSource(const QString &Source)
{
    const QString text = HasUTF8Charset(Source) ? repairUtf8(Source) : Source;
    THTMLParser parser;
    parser.Parse(text);
    const TTagNode *tree = parser.Tree();
    TTagNodeList tags;

    Title.clear();
    DuplicatedTitle.clear();
    tree->GetTags(QStringLiteral("title"), &tags);
    if (tags.Count() > 0)
        Title = decoded(tags[0]->InnerText());
    // The first title is the page's title. With two or more, the rendered tags of the whole set,
    // the first included, are listed one per line.
    if (tags.Count() > 1) {
        QString all;
        for (TTagNode *t : tags)
            all += t->Render() + QLatin1String("\r\n");
        DuplicatedTitle = vx::trimmedBlanks(all);
    }

    DuplicatedMeta->Clear();
    tree->GetTags(QStringLiteral("meta"), &tags);
    QStringList seenNames;
    QList<TTagNode *> seenTags;
    // Adds a pair to DuplicatedMeta, the earlier tag and then this one, when the value was seen
    // before, ignoring case. The search stops at the first match, so three equal names give two
    // pairs, both starting with the first tag.
    const auto checkDuplicate = [&](TTagNode *meta, const QString &value) {
        if (value.isEmpty())
            return;
        for (int k = 0; k < seenNames.size(); ++k) {
            if (seenNames[k].compare(value, Qt::CaseInsensitive) == 0) {
                DuplicatedMeta->Add(seenTags[k]->InnerHTML());
                DuplicatedMeta->Add(meta->InnerHTML());
                break;
            }
        }
        seenNames << value;
        seenTags << meta;
    };
    for (TTagNode *meta : tags) {
        // The name attribute decides the kind, and http-equiv counts only when name is empty. If
        // several tags share a kind, the last one's content stays.
        QString kind = meta->ParamValue(u"name");
        if (kind.isEmpty())
            kind = meta->ParamValue(u"http-equiv");
        const QString content = meta->ParamValue(u"content");
        if (kind.compare(QLatin1String("description"), Qt::CaseInsensitive) == 0)
            Description = decoded(content);
        else if (kind.compare(QLatin1String("keywords"), Qt::CaseInsensitive) == 0)
            Keywords = decoded(content);
        else if (kind.compare(QLatin1String("robots"), Qt::CaseInsensitive) == 0)
            Robots = content;
        else if (kind.compare(QLatin1String("refresh"), Qt::CaseInsensitive) == 0)
            Refresh = content.section(u';', 0, 0);
        // Both attributes go into one list of seen values, so "refresh" as a name in one tag and
        // as http-equiv in another is a duplicate.
        checkDuplicate(meta, vx::trimmedBlanks(meta->ParamValue(u"http-equiv")));
        checkDuplicate(meta, vx::trimmedBlanks(meta->ParamValue(u"name")));
    }

    H1s->Clear();
    tree->GetTags(QStringLiteral("h1"), &tags);
    // The count includes headings without usable text, while the list takes texts of at least two
    // characters. h1 can therefore be larger than the number of entries in H1s.
    h1 = tags.Count();
    for (TTagNode *t : tags) {
        const QString s = decodedTrimmed(t->InnerText());
        if (s.size() > 1)
            H1s->Add(s);
    }
    HNs->Clear();
    for (int level = 2; level <= 6; ++level) {
        tree->GetTags(QStringLiteral("h%1").arg(level), &tags);
        if (level == 2)
            h2 = tags.Count();
        else if (level == 3)
            h3 = tags.Count();
        for (TTagNode *t : tags) {
            const QString s = decodedTrimmed(t->InnerText());
            // The heading text goes in last, so a "%1" inside it is not taken for a placeholder.
            if (s.size() > 1)
                HNs->Add(QStringLiteral("[H%1] - %2").arg(level).arg(s));
        }
    }
    Bolds->Clear();
    // The tags are fetched in two passes, so the "b" texts come before the "strong" texts whatever
    // their order on the page.
    for (const char *tag : {"b", "strong"}) {
        tree->GetTags(QLatin1String(tag), &tags);
        for (TTagNode *t : tags) {
            const QString s = decodedTrimmed(t->InnerText());
            if (s.size() > 1)
                Bolds->Add(s);
        }
    }

    tree->GetTags(QStringLiteral("body"), &tags);
    Body = tags.Count() > 0 ? decoded(tags[0]->InnerText()) : QString();

    Alts->Clear();
    ImagesArea = 0;
    tree->GetTags(QStringLiteral("img"), &tags);
    for (TTagNode *img : tags) {
        const QString src = img->ParamValue(u"src");
        if (!src.isEmpty())
            Alts->Add(QStringLiteral("[%1] - %2").arg(src, decodedTrimmed(img->ParamValue(u"alt"))));
        // Both factors are widened first: two 32-bit values multiplied always fit in 64 bits,
        // while an int product could overflow. The sum over many images is capped by
        // saturatingAdd.
        const qint64 area = qint64(toIntDef0(img->ParamValue(u"width")))
                            * qint64(toIntDef0(img->ParamValue(u"height")));
        ImagesArea = saturatingAdd(ImagesArea, area);
    }

    Comments->Clear();
    tree->GetTagsByType(QString(), &tags, 1u << ntComment);
    for (TTagNode *c : tags) {
        const QString s = decodedTrimmed(c->Text());
        if (!s.isEmpty())
            Comments->Add(s);
    }

    tree->GetTags(QStringLiteral("frame"), &tags);
    FramesCount = tags.Count();
    EmbeddedCSSs = 0;
    tree->GetTags(QStringLiteral("style"), &tags);
    for (TTagNode *t : tags)
        if (t->ParamValue(u"src").isEmpty())
            ++EmbeddedCSSs;
    ExternalCSS = 0;
    tree->GetTags(QStringLiteral("link"), &tags);
    // The whole rel value has to be "stylesheet", so "alternate stylesheet" is not counted.
    for (TTagNode *t : tags)
        if (t->ParamValue(u"rel").compare(QLatin1String("stylesheet"), Qt::CaseInsensitive) == 0)
            ++ExternalCSS;
    tree->GetTags(QStringLiteral("script"), &tags);
    ScriptsCount = tags.Count();
    ExternalScripts = 0;
    for (TTagNode *t : tags)
        if (!t->ParamValue(u"src").isEmpty())
            ++ExternalScripts;
    // A script whose src is missing or empty counts as embedded: 5 scripts with 3 sources leave 2.
    EmbeddedScripts = ScriptsCount - ExternalScripts;

    SessionIDCount = 0;
    NoFollowCount = 0;
    Links->Clear();
    tree->GetTags(QStringLiteral("a"), &tags);
    for (TTagNode *a : tags) {
        const QString href = a->ParamValue(u"href");
        // Counts links with a query part, whatever parameters it holds.
        if (href.contains(u'?'))
            ++SessionIDCount;
        const QString target = vx::trimmedBlanks(href);
        // Counts links to the page's own host whose rel is "nofollow" and nothing else, apart from
        // outer blanks and case.
        if (SameHost(URL, target)
            && vx::trimBlanks(a->ParamValue(u"rel")).compare(QLatin1String("nofollow"), Qt::CaseInsensitive) == 0)
            ++NoFollowCount;
        if (!href.isEmpty())
            Links->Add(QStringLiteral("[%1] - %2").arg(target, decodedTrimmed(a->InnerText())));
    }
    // Set last, so a first parse that throws halfway does not leave the item marked as loaded.
    m_loaded = true;
}
// ---- Query URLs and result extraction ------------------------------------------

namespace {

// Replaces every occurrence of what, ignoring letter case.
QString replacedNoCase(QString text, const QString &what, const QString &with)
{
    // An empty search text would match at every position and insert the replacement throughout.
    if (what.isEmpty())
        return text;
    return text.replace(what, with, Qt::CaseInsensitive);
}

// Lower case that keeps every position: one UTF-16 unit for one.
QString lowerSameLength(const QString &s)
{
    QString out(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        out[i] = s.at(i).toLower();
    return out;
}

// "%XX" escapes and "+" decoded; the bytes read as UTF-8 when they are UTF-8,
// else in the system code page.
QString decodedMarkerOrURL(const QString &text)
{
    return vx::decodeUtf8OrSystem(URLDecodeAnsi(text.toUtf8()));
}

// Stands for "not found" as the largest position, so taking the minimum picks a real match. With
// -1 a missing one would win.
constexpr qsizetype kAbsent = std::numeric_limits<qsizetype>::max();

qsizetype findFrom(const QString &s, QLatin1String what, qsizetype from)
{
    const qsizetype at = s.indexOf(what, from);
    return at < 0 ? kAbsent : at;
}

// Where the scheme's address begins: its "scheme:", an encoded "scheme%3a"
// or a "www." before either; absent without any "scheme:" at all.
qsizetype candidate(const QString &s, QLatin1String scheme, QLatin1String encoded, qsizetype from)
{
    qsizetype at = findFrom(s, scheme, from);
    if (at == kAbsent)
        return kAbsent;
    at = qMin(at, findFrom(s, encoded, from));
    return qMin(at, findFrom(s, QLatin1String("www."), from));
}

// Replaces a redirect address by the target inside it. The search for "://" starts at the host,
// which skips the wrapper's own scheme, and the character before it tells https from http. Of a
// target "site/page/RK=2/RS=x", "site/page" remains. The address must be decoded first, since an
// escaped "://" is not recognised.
void unwrapRedirect(QString &url, const QString &host)
{
    const qsizetype h = url.indexOf(host);
    if (h < 0)
        return;
    const qsizetype z = url.indexOf(QLatin1String("://"), h);
    if (z < 0)
        return;
    const bool secure = z > 0 && url.at(z - 1) == QLatin1Char('s');
    url = (secure ? QStringLiteral("https") : QStringLiteral("http")) + url.mid(z);
    const qsizetype r = url.indexOf(QLatin1String("RK="), 9);
    if (r >= 0)
        url.truncate(qMax<qsizetype>(0, r - 1)); // drops the '/' before the tracking tail
}

// Also true when no application object exists, so ExtractResultURLs finds nothing unless one has
// been created.
bool applicationClosing()
{
    return !QCoreApplication::instance() || QCoreApplication::closingDown();
}

} // namespace

QString vx::searchTermForQuery(const QString &keyword)
{
    return QString::fromLatin1(URLEncode(keyword.trimmed(), true));
}

QString BuildQueryURL(const TEngineInfo *Engine, const QString &Keyword)
{
    return replacedNoCase(Engine->URL, Engine->ParamMark + QStringLiteral("SEARCHTERM"),
                          vx::searchTermForQuery(Keyword));
}

// Rules "0" and "1" use the whole part of Page, counted from 0 or from 1; other rules give a
// result offset. With 10 results per page, a Page of 1.1 gives 1, 2 or 11 respectively, and the
// next call starts from 2.1.
QString BuildNextQueryURL(const TEngineInfo *Engine, const QString &Keyword, double &Page)
{
    const QString rule = Engine->Params()->Text().trimmed();
    const double whole = std::trunc(Page);
    double value;
    if (rule == QLatin1String("0")) {
        value = whole;
    } else if (rule == QLatin1String("1")) {
        value = whole + 1;
    } else {
        // The first decimal is an offset; a tiny margin keeps 9.1 (stored as
        // 9.0999...) at offset 1.
        const double tenths = std::trunc((Page - whole) * 10 + (Page < 0 ? -1e-6 : 1e-6));
        value = whole * Engine->ResultsPerPage + tenths;
    }
    // The page value goes in first, so a keyword holding the placeholder's
    // text cannot be rewritten.
    QString url = replacedNoCase(Engine->URLNext, Engine->ParamMark + QStringLiteral("PERPAGE"),
                                 QString::number(qint64(value)));
    url = replacedNoCase(url, Engine->ParamMark + QStringLiteral("SEARCHTERM"), vx::searchTermForQuery(Keyword));
    Page += 1;
    // Page skips 0: a query starting at -1 goes on with 1, then 2.
    if (Page == 0)
        Page = 1;
    return url;
}

bool ExtractResultURLs(const QString &Source, const TEngineInfo *Engine, QStringList &List, int &Counter,
                       int MaxCount)
{
    QString s = lowerSameLength(Source);
    // The number put into the title marker. Engines that restart numbering begin each page at 1;
    // for the others, 10 results already taken make the next page begin at 11.
    int n = Engine->ResetCounter ? 1 : Counter + 1;
    const int c0 = Counter;

    qsizetype p = 0; // 0-based from here on
    const QString start = lowerSameLength(Engine->MatchesStart);
    if (!start.isEmpty()) {
        const qsizetype at = s.indexOf(start);
        if (at >= 0)
            p = at + start.size();
    }
    const QString end = lowerSameLength(Engine->MatchesEnd);
    if (!end.isEmpty()) {
        // The end marker is searched behind the start marker, so an earlier occurrence does not
        // cut the list off. Without it, the page is read to its end.
        const qsizetype e = s.indexOf(end, p);
        if (e >= 0)
            s.truncate(e + 1); // the end marker's first character stays
    }
    const qsizetype len = s.size();

    while (!applicationClosing()) {
        // The "*" of the marker stands for the result number and is filled in before decoding. A
        // marker without "*" stays the same and matches the next occurrence. The first number that
        // is not found ends the page.
        QString marker = Engine->TitleBegin;
        marker.replace(QLatin1Char('*'), QString::number(n));
        marker = lowerSameLength(decodedMarkerOrURL(marker));
        if (marker.isEmpty())
            break; // nothing marks a result
        const qsizetype t = s.indexOf(marker, p);
        if (t < 0)
            break;
        p = t + marker.size();

        // Takes the nearest address of any supported scheme behind the marker.
        const qsizetype at = std::min({candidate(s, QLatin1String("http:"), QLatin1String("http%3a"), p),
                                       candidate(s, QLatin1String("https:"), QLatin1String("https%3a"), p),
                                       findFrom(s, QLatin1String("ftp:"), p),
                                       findFrom(s, QLatin1String("mailto:"), p)});
        if (at == kAbsent)
            break;
        p = at;

        qsizetype stop = p;
        while (stop < len) {
            // The address is read from Source, as s has lost the letter case. Positions agree in
            // both, and len keeps the scan inside the shortened result list.
            const QChar ch = Source.at(stop);
            if (ch.unicode() <= 32 || ch == QLatin1Char('"') || ch == QLatin1Char('\'') || ch == QLatin1Char('<'))
                break;
            ++stop;
        }
        QString url = Source.mid(p, stop - p);
        if (url.isEmpty())
            break;
        // Moves past the address as it stands in the page, before the trimming below changes its
        // length.
        p += url.size();

        if (url.endsWith(QLatin1Char('/')))
            url.chop(1);
        if (!Engine->TitleEnd.isEmpty()) {
            // TitleEnd is compared with the address still encoded and with its letter case.
            const qsizetype cut = url.indexOf(Engine->TitleEnd);
            if (cut >= 0)
                url.truncate(cut);
        }
        url = decodedMarkerOrURL(url);
        // Everything from the first "&amp;" on is dropped: "page?a=1&amp;b=2" becomes "page?a=1".
        const qsizetype amp = url.indexOf(QLatin1String("&amp;"));
        if (amp >= 0)
            url.truncate(amp);
        if (url.isEmpty()) {
            // Nothing left of this address: it takes no position.
            ++n;
            continue;
        }

        ++Counter;
        if (!url.contains(QLatin1String("://")))
            url.prepend(QLatin1String("http://"));
        unwrapRedirect(url, QLatin1String(vx::kYahooRedirectHost));
        unwrapRedirect(url, QLatin1String(vx::kAolRedirectHost));
        List.append(CanonicalizeURL(url, vx::urlNoEncode));

        // The limits are tested after appending, so even a MaxCount of 0 lets one address through.
        // A MaxAllowedMatches of 0 sets no limit.
        if (Counter >= MaxCount || (Engine->MaxAllowedMatches > 0 && Counter >= Engine->MaxAllowedMatches))
            return false;
        ++n;
        // Other code can run here, so Engine, List and Counter must stay alive until the function
        // returns. The loop condition then notices a shutdown begun meanwhile.
        QCoreApplication::processEvents();
    }
    // A short page means the engine has no more results; without a page
    // size there is nothing to compare with.
    if (Engine->ResetCounter && Engine->ResultsPerPage > 0 && Counter % Engine->ResultsPerPage != 0)
        return false;
    if (Counter == 0)
        return false;
    // A page that added nothing ends the query, which keeps a caller's loop from fetching further
    // pages in vain.
    return Counter != c0;
}

// One page is read, so the list can hold fewer than ten addresses.
void ExtractTop10URLs(const QString &Source, const TEngineInfo *Engine, QStringList &List)
{
    List.clear();
    int counter = 0;
    ExtractResultURLs(Source, Engine, List, counter, 10);
}

bool IsResultPage(const QString &Source, const TEngineInfo *Engine)
{
    const QString page = lowerSameLength(Source);
    QStringList markers = {Engine->MatchesStart, Engine->MatchesEnd, Engine->NumberStart};
    const QString title = decodedMarkerOrURL(Engine->TitleBegin);
    // "pos-*-title" gives "pos-" and "-title". A marker without "*" gives its whole text twice,
    // which does no harm.
    markers << title.section(QLatin1Char('*'), 0, 0) << title.section(QLatin1Char('*'), -1);
    for (const QString &marker : markers)
        if (!marker.trimmed().isEmpty() && page.contains(lowerSameLength(marker)))
            return true;
    return false;
}
