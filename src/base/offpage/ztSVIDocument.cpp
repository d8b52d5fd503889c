/*
 * Keeps one website's rating tree in memory, adds it up and moves it through a single XML text.
 * BuildSVITree has to create the items first, because LoadXML only fills existing ones, matched by
 * name. Numbers flow upwards: leaves store them, a group sums its leaves and the document sums its
 * groups, skipping failed items at both levels. Saving, loading and assigning all pass through
 * GetXML and LoadXML, so an item field that those two don't carry is not transferred. The Rating
 * field does not follow the items by itself; GetRating computes a fresh figure that somebody has
 * to store.
 */
#include "offpage/ztSVIDocument.h"

#include "platform/Errors.h"
#include "web/ThisAndThat.h"

#include <QDate>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTime>

#include <algorithm>
#include <limits>

namespace {

// num / den rounded half to even, exactly (den > 0).
qint64 divRoundHalfEven(qint64 num, qint64 den)
{
    qint64 q = num / den;
    qint64 r = num % den;
    // C++ division truncates toward zero, so a negative remainder is shifted to make q the floor.
    // For -5 / 2, q = -2 and r = -1 become q = -3 and r = 1; that is a tie, and the odd q then
    // moves up to -2.
    if (r < 0) {
        --q;
        r += den;
    }
    // Comparing twice the remainder with den avoids floating point. A tie moves up only from an
    // odd q: 5 / 2 stays at 2, while 7 / 2 goes from 3 to 4.
    const qint64 twice = 2 * r;
    if (twice > den || (twice == den && (q % 2 != 0)))
        ++q;
    return q;
}

// Sums are built in 64 bits and pinned to the int range here, so a large total ends at the limit
// instead of wrapping to the other sign.
int clampToInt(qint64 v)
{
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A reading step that cannot go on ends the whole reading.
struct StopReading
{
};

// Blank text counts as unreadable too and throws, so a caller that wants a default for empty text
// must test for it first, as the header fields in LoadXML do.
int toInt(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw StopReading();
    return v;
}

// The default covers only a missing attribute. One that is present but empty or not a number
// throws StopReading and so ends the whole load.
int attrInt(const QDomElement &e, const char *name, int def)
{
    const QString key = QString::fromLatin1(name);
    return e.hasAttribute(key) ? toInt(e.attribute(key)) : def;
}

// The first child element of that exact name.
QDomElement child(const QDomElement &parent, const QString &name)
{
    return parent.firstChildElement(name);
}

// EscapeXML, and what a reader would otherwise change or refuse: line
// breaks and tabs (normalised in attributes) as character references,
// characters XML does not allow dropped.
QString xmlText(const QString &text)
{
    QString out;
    // Escaping comes first, so that the ampersands of the character references added below are not
    // escaped in their turn.
    const QString escaped = EscapeXML(text);
    out.reserve(escaped.size());
    for (const QChar c : escaped) {
        // The loop sees UTF-16 units, so both halves of a surrogate pair fall through to the last
        // branch and are copied unchanged.
        const char16_t u = c.unicode();
        if (u == '\n')
            out += QLatin1String("&#10;");
        else if (u == '\r')
            out += QLatin1String("&#13;");
        else if (u == '\t')
            out += QLatin1String("&#9;");
        else if (u < 0x20 || u == 0xFFFE || u == 0xFFFF)
            continue;
        else
            out += c;
    }
    return out;
}

// Fields are set in this order, and a bad number throws between them: with an unreadable maxvalue
// the new value is already stored, while the old maximum and data remain. Groups are read with
// withFailed false because GetXML writes no failed attribute for them, and their current mark must
// survive.
void readItem(TsviValueItemX *item, const QDomElement &e, bool withFailed)
{
    item->SetValue(attrInt(e, "value", 0));
    item->SetMaxValue(attrInt(e, "maxvalue", 10));
    item->Data = e.attribute(QStringLiteral("data"));
    if (withFailed)
        item->Failed = attrInt(e, "failed", 0) != 0;
}

} // namespace

// ---- items ------------------------------------------------------------------------

TsviValueItemX::TsviValueItemX(QObject *parent)
    : TCollectionItem(parent), FSubItems(new TsviValueItemXs(this))
{
}

// The member pointer lets Value and MaxValue share one loop, so both skip exactly the same failed
// items and their ratio stays consistent. The call goes through the sub-item's own getter, which
// applies the leaf rules or sums again if it has children.
qint64 TsviValueItemX::subItemSum(int (TsviValueItemX::*AOf)() const) const
{
    qint64 sum = 0;
    for (int i = 0; i < FSubItems->Count(); ++i)
        if (!FSubItems->Items(i)->Failed)
            sum += (FSubItems->Items(i)->*AOf)();
    return sum;
}

// The presence of sub-items decides, not their state: a group whose sub-items all failed reports 0
// and does not fall back to FValue.
int TsviValueItemX::Value() const
{
    return FSubItems->Count() == 0 ? FValue : clampToInt(subItemSum(&TsviValueItemX::Value));
}

void TsviValueItemX::SetValue(int AValue)
{
    FValue = qMin(AValue, 100);
}

int TsviValueItemX::MaxValue() const
{
    // The fallback to 100 is for leaves only. A group with every sub-item failed gets a maximum of
    // 0, which is why ValueIndex has to test for zero.
    if (FSubItems->Count() == 0)
        return FMaxValue == 0 ? 100 : FMaxValue;
    return clampToInt(subItemSum(&TsviValueItemX::MaxValue));
}

void TsviValueItemX::SetMaxValue(int AValue)
{
    FMaxValue = qMax(AValue, 0);
}

double TsviValueItemX::ValueIndex() const
{
    const int max = MaxValue();
    return max == 0 ? 0.0 : double(Value()) * 100.0 / double(max);
}

// ---- document ---------------------------------------------------------------------

TsviProject::TsviProject(QObject *parent)
    : TBaseComponentStorage(parent), FValues(new TsviValueItemXs(this))
{
}

// The addition is 64-bit because each group may already report a figure as large as an int can
// hold.
qint64 TsviProject::GetValue() const
{
    qint64 sum = 0;
    for (int i = 0; i < FValues->Count(); ++i)
        if (!FValues->Items(i)->Failed)
            sum += FValues->Items(i)->Value();
    return sum;
}

qint64 TsviProject::GetMaxValue() const
{
    qint64 sum = 0;
    for (int i = 0; i < FValues->Count(); ++i)
        if (!FValues->Items(i)->Failed)
            sum += FValues->Items(i)->MaxValue();
    return sum;
}

int TsviProject::GetRating() const
{
    // This maximum is 0 when there are no groups or all of them failed, and the division below
    // needs a positive divisor.
    const qint64 max = GetMaxValue();
    if (max <= 0)
        return 0;
    // Multiplying before dividing keeps the fraction: a value of 2 out of 3 gives 2000000 / 3,
    // rounded to 666667. The result is only returned; the caller must store it in Rating for
    // ValueIndex and GetXML to see it.
    return clampToInt(divRoundHalfEven(GetValue() * 1000000, max));
}

double TsviProject::ValueIndex() const
{
    // Reads the stored Rating and not the items, so a loaded rating is shown as received. A Rating
    // of 456789 gives 45.6789.
    return double(Rating) / 10000.0;
}

double TsviProject::ValueIndex(qint64 AItemValue) const
{
    // The divisor is the maximum of the whole document, not of the item's group: a value of 10 in
    // a document with a maximum of 400 gives 2.5.
    const qint64 max = GetMaxValue();
    return max <= 0 ? 0.0 : double(AItemValue) * 100.0 / double(max);
}

int TsviProject::ItemsCount() const
{
    // Failed items are counted too. The tree from BuildSVITree gives 4 groups plus 15 sub-items,
    // so 19.
    int n = FValues->Count();
    for (int i = 0; i < FValues->Count(); ++i)
        n += FValues->Items(i)->SubItems()->Count();
    return n;
}

// Ignoring case is particular to this lookup; LoadXML matches element names exactly.
TsviValueItemX *TsviProject::FindItem(const QString &AName) const
{
    for (int i = 0; i < FValues->Count(); ++i) {
        TsviValueItemX *group = FValues->Items(i);
        if (group->Name.compare(AName, Qt::CaseInsensitive) == 0)
            return group;
        for (int j = 0; j < group->SubItems()->Count(); ++j)
            if (group->SubItems()->Items(j)->Name.compare(AName, Qt::CaseInsensitive) == 0)
                return group->SubItems()->Items(j);
    }
    return nullptr;
}

QString TsviProject::GetXML() const
{
    // Rating, Rank and Total are written as stored, without recalculation, so they must be up to
    // date before this is called.
    QStringList lines;
    lines << QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") << QStringLiteral("<SVIDocument>")
          << QStringLiteral("<SVIHeader>") << QStringLiteral("<Version>%1</Version>").arg(Version)
          << QStringLiteral("<URL>%1</URL>").arg(xmlText(URL))
          << QStringLiteral("<LastUpdated>%1</LastUpdated>").arg(FormatSVIDateTime(LastUpdated))
          << QStringLiteral("<Rating>%1</Rating>").arg(Rating) << QStringLiteral("<Rank>%1</Rank>").arg(Rank)
          << QStringLiteral("<Total>%1</Total>").arg(Total) << QStringLiteral("</SVIHeader>")
          << QStringLiteral("<SVIData>");
    for (int i = 0; i < FValues->Count(); ++i) {
        const TsviValueItemX *group = FValues->Items(i);
        // Item names become element names without escaping, so each must be a valid XML name.
        // Passing all the strings to one arg call replaces the markers in a single pass, so a "%1"
        // inside Data is left alone. The group's figures are its sums, which are ignored again on
        // reading while it has sub-items.
        lines << QStringLiteral("<%1 value=\"%2\" maxvalue=\"%3\" data=\"%4\">")
                     .arg(group->Name, QString::number(group->Value()), QString::number(group->MaxValue()),
                          xmlText(group->Data));
        lines << QStringLiteral("<SubItems>");
        for (int j = 0; j < group->SubItems()->Count(); ++j) {
            const TsviValueItemX *sub = group->SubItems()->Items(j);
            // A leaf with a stored maximum of 0 is written with 100, the figure it reports, so it
            // reads back with the same meaning.
            lines << QStringLiteral("<%1 value=\"%2\" maxvalue=\"%3\" data=\"%4\" failed=\"%5\" />")
                         .arg(sub->Name, QString::number(sub->Value()), QString::number(sub->MaxValue()),
                              xmlText(sub->Data), QString::number(sub->Failed ? 1 : 0));
        }
        lines << QStringLiteral("</SubItems>") << QStringLiteral("</%1>").arg(group->Name);
    }
    lines << QStringLiteral("</SVIData>") << QStringLiteral("</SVIDocument>");
    return lines.join(QStringLiteral("\r\n"));
}

void TsviProject::LoadXML(const QString &AXML)
{
    // Text that is not well-formed XML, or that has another root element, is turned away before
    // any field is touched.
    QDomDocument dom;
    if (!dom.setContent(AXML))
        return;
    const QDomElement root = dom.documentElement();
    if (root.tagName().compare(QLatin1String("SVIDocument"), Qt::CaseInsensitive) != 0)
        return;
    try {
        const QDomElement header = child(root, QStringLiteral("SVIHeader"));
        if (!header.isNull()) {
            // A child that is there but empty takes its default; a missing one
            // leaves the field. An empty or unreadable date is stale.
            auto field = [&](const char *name, const std::function<void(const QString &)> &take) {
                const QDomElement e = child(header, QString::fromLatin1(name));
                if (!e.isNull())
                    take(e.text());
            };
            // In these handlers toInt throws before the assignment happens, so a field with a bad
            // number keeps its old value. An unreadable Version therefore stops the reading before
            // URL and all the items.
            field("Version", [&](const QString &t) { Version = t.isEmpty() ? kVersion : toInt(t); });
            field("URL", [&](const QString &t) {
                if (!t.isEmpty())
                    URL = t;
            });
            // A bad date does not throw; it becomes 0 and the reading goes on.
            field("LastUpdated", [&](const QString &t) { LastUpdated = ParseSVIDateTime(t); });
            field("Rating", [&](const QString &t) { Rating = t.isEmpty() ? 0 : toInt(t); });
            field("Rank", [&](const QString &t) { Rank = t.isEmpty() ? 1 : toInt(t); });
            field("Total", [&](const QString &t) { Total = t.isEmpty() ? 1 : toInt(t); });
        }
        const QDomElement data = child(root, QStringLiteral("SVIData"));
        if (data.isNull())
            return;
        // The loop runs over this document's items and looks each one up in the XML. Unknown
        // elements are therefore ignored, and an item without an element keeps its previous
        // values.
        for (int i = 0; i < FValues->Count(); ++i) {
            TsviValueItemX *group = FValues->Items(i);
            const QDomElement e = child(data, group->Name);
            if (e.isNull())
                continue;
            readItem(group, e, false);
            const QDomElement subs = child(e, QStringLiteral("SubItems"));
            if (subs.isNull())
                continue;
            for (int j = 0; j < group->SubItems()->Count(); ++j) {
                TsviValueItemX *sub = group->SubItems()->Items(j);
                const QDomElement se = child(subs, sub->Name);
                if (!se.isNull())
                    readItem(sub, se, true);
            }
        }
    } catch (const StopReading &) {
    }
}

// The order matters: GetXML writes Version, so that is set first, and the base class stores the
// LastXML property, so the text must be in it before the call.
void TsviProject::SaveToFile(const QString &AFileName)
{
    Version = kVersion;
    LastXML = GetXML();
    TBaseComponentStorage::SaveToFile(AFileName);
}

void TsviProject::LoadFromFile(const QString &AFileName)
{
    if (!QFile::exists(AFileName))
        return;
    // The base class load can overwrite LastXML, so the old text is kept to put back if the stream
    // proves damaged.
    QString previous = LastXML;
    TBaseComponentStorage::LoadFromFile(AFileName);
    if (LoadDamaged) {
        LastXML = previous;
        throw vx::Error(QStringLiteral("The file \"%1\" is damaged.").arg(QDir::toNativeSeparators(AFileName)));
    }
    // Reached only after the damage check, so a damaged file leaves the header and items as they
    // were.
    LoadXML(LastXML);
}

void TsviProject::AssignFrom(const TsviProject *ASource)
{
    // Because the copy goes through the XML, it fills only items whose names exist here, and the
    // target needs its tree built beforehand. Titles and descriptions are not part of that text
    // and stay as they are.
    if (ASource && ASource != this)
        LoadXML(ASource->GetXML());
}

void TsviProject::Assign(const TPersistent *ASource)
{
    // Only another document can be assigned; anything else is ignored.
    AssignFrom(qobject_cast<const TsviProject *>(ASource));
}

// ---- helpers ------------------------------------------------------------------------

QString FormatSVIDateTime(TDateTime AValue)
{
    // The fixed widths and zero padding put each part where ParseSVIDateTime looks for it.
    // Fractions of a second are dropped.
    return vx::toQDateTime(AValue).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

TDateTime ParseSVIDateTime(const QString &AText)
{
    // Positions count from 1, hence the - 1 for mid. Text that ends early gives empty parts and so
    // zeros: "2010-05-07" reads as midnight of that day, while an empty text gives month 0 and
    // fails the date check below.
    auto part = [&](int from, int len) {
        bool ok = false;
        const int v = AText.mid(from - 1, len).toInt(&ok);
        return ok ? v : 0;
    };
    const QDate date(part(1, 4), part(6, 2), part(9, 2));
    const QTime time(part(12, 2), part(15, 2), part(18, 2));
    if (!date.isValid() || !time.isValid())
        return 0;
    return vx::toTDateTime(QDateTime(date, time));
}

QString SVIFileName(const QString &AFolder, const QString &AURL)
{
    // Lower case gives addresses that differ only in the case of the host the same file.
    QString host = ExtractHostName(AURL).trimmed().toLower();
    QString safe;
    for (const QChar c : host)
        safe += (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('_'))
                    ? c
                    : QLatin1Char('_');
    // No ".." and no leading dot: the name stays a plain file in the folder.
    while (safe.contains(QLatin1String("..")))
        safe.replace(QLatin1String(".."), QLatin1String("_"));
    // An empty host becomes "_", and ".a" becomes "_.a".
    if (safe.isEmpty() || safe.startsWith(QLatin1Char('.')))
        safe.prepend(QLatin1Char('_'));
    return QDir(AFolder).filePath(safe + QStringLiteral(".dat"));
}

// Titles come from ATexts at the time of the call, so another language needs a new build, and that
// discards all measured values. Rating, Rank, Total and LastUpdated are not reset here. New leaves
// have a stored maximum of 0 and report 100, so a fresh tree has a total maximum of 1500 and a
// rating of 0.
void BuildSVITree(TsviProject *ADoc, const TSVITextProc &ATexts)
{
    TsviValueItemXs *values = ADoc->Values();
    values->Clear();
    ADoc->URL = ATexts("IDS_88", "your Website");
    TsviValueItemX *group = nullptr;
    // Makes the new group the current one through the captured pointer. The addSub calls that
    // follow attach to it, so their order in the code defines the tree.
    auto addGroup = [&](const char *name, const QString &title, const QString &desc) {
        group = values->Add();
        group->Name = QString::fromLatin1(name);
        group->Title = title;
        group->Description = desc;
    };
    // The name is also the element name in the XML; after a rename, values saved under the old
    // name are no longer found.
    auto addSub = [&](const QString &name, const QString &title, const QString &desc) {
        TsviValueItemX *sub = group->SubItems()->Add();
        sub->Name = name;
        sub->Title = title;
        sub->Description = desc;
    };
    auto L = [](const char *s) { return QString::fromLatin1(s); };

    addGroup("SiteRank", ATexts("IDS_47", "Site Rank"),
             ATexts("IDS_48", "How good the site is estimated by Google and other services."));
    addSub(L("GooglePageRank"), ATexts("IDS_50", "Google PageRank"),
           ATexts("IDS_51", "The site value according to Google PageRank algorithm."));
    addSub(L("YahooRank"), ATexts("IDS_56", "Yahoo Directory"), ATexts("IDS_57", "Links to the site in Yahoo directory."));
    addSub(L("SiteAge"), ATexts("IDS_64", "Site Age"), ATexts("IDS_67", "How long the site exists online."));

    addGroup("LinkPopularity", ATexts("IDS_59", "Site Popularity"),
             ATexts("IDS_60", "Determines how poular the site in the Internet."));
    addSub(L("AlexaTrafficRank"), L("Alexa Traffic Rank"),
           ATexts("IDS_165", "A rough estimate of the website popularity according to Alexa Rank."));
    addSub(L("AlexaReputation"), L("Alexa Reputation"),
           ATexts("IDS_168", "The number of backlinks to the site registered by Alexa."));
    addSub(L("DomainAuthority"), L("Domain Authority"),
           ATexts("IDS_171", "This score out of 100 points represents the likelihood for arbitrary content to rank on "
                             "this website."));
    addSub(L("mozLinks"), L("SEOmoz Links"), ATexts("IDS_166", "The number of backlinks to the site registered by SEOmoz."));

    addGroup("SiteQuality", ATexts("IDS_83", "Technical Analysis"),
             ATexts("IDS_84", "Determines correctness of the technical details."));
    addSub(L("ValidHTML"), ATexts("IDS_86", "HTML Code Validation"),
           ATexts("IDS_87", "Checks the quality of the HTML code of the start page."));
    addSub(L("NoFrames"), ATexts("IDS_89", "Frames Handling"), ATexts("IDS_90", "Checks presense of frames."));
    addSub(L("NoScripts"), ATexts("IDS_92", "Scripts Location"),
           ATexts("IDS_93", "Checks whether scripts are stored in external files."));
    addSub(L("NoCSS"), ATexts("IDS_95", "CSS Location"),
           ATexts("IDS_96", "Checks whether style sheets are stored in external files."));
    addSub(L("SiteMapExists"), ATexts("IDS_98", "Sitemap Files"),
           ATexts("IDS_99", "Checks whether robots.txt has links to sitemap files."));
    addSub(L("ImagesToText"), ATexts("IDS_101", "Text to Graphics Ratio"),
           ATexts("IDS_102", "Determines how much text there is compared to graphics on the homepage."));

    // The spelling of this name is part of the file format, so it has to stay exactly as it is for
    // existing files to load.
    addGroup("SocialBookmaring", ATexts("IDS_74", "Social Bookmarking"),
             ATexts("IDS_75", "How many times the site was bookmarked in social bookmarks."));
    const QString first = QString::fromLatin1(kFirstBookmarkService);
    // One constant serves as the element name and as the English title, so changing it alters the
    // stored format as well as the display.
    addSub(first, ATexts("IDS_76", kFirstBookmarkService),
           ATexts("IDS_78", "delicious.com social bookmarks."));
    addSub(L("LinkArena"), L("LinkARENA"), ATexts("IDS_121", "LinkARENA social bookmarks."));
}
