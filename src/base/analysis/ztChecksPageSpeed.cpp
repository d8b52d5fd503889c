/*
 * Asks the PageSpeed service about the project's address and turns each rule of the JSON reply
 * into a sub-item of the analysis. CheckPageSpeed leads the way: it builds the request, fetches
 * and parses the reply, finds the order of the rules and has readRule fill one sub-item per rule
 * object. The order needs a second pass over the raw text by TJsonWalker, because QJsonObject
 * sorts its members by name. The parsed reply stays in g_lastReply, from where LastPageSpeedReply
 * hands it out.
 */
#include "analysis/ztChecksPageSpeed.h"

#include "analysis/ztAnalysisChecks.h"
#include "analysis/ztAnalysisRun.h"
#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztGlobals.h"
#include "platform/Rounding.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QUrl>

#include <optional>

namespace {

constexpr int kDesktopItem = 2148;
constexpr int kMobileItem = 2248;

// Shared by the desktop and the mobile check, so it holds the reply of whichever ran last. It is
// replaced as soon as a reply parses as an object, even if the rules turn out to be missing; a
// failed fetch or unreadable text leaves the earlier reply in place.
QJsonObject g_lastReply;

// A small reader of JSON text that only walks it, to learn the order of an
// object's members (the parsed document keeps them sorted by name).
class TJsonWalker
{
public:
    explicit TJsonWalker(const QByteArray &AText) : m_text(AText) {}

    // The members of the object at APath (empty: the top object), or
    // nullopt when the text is not JSON or holds no object there.
    std::optional<QStringList> MembersAt(const QStringList &APath)
    {
        // A walker serves for one call: the path and the result are set anew here, but m_pos is
        // not moved back to the start.
        m_path = APath;
        m_found.reset();
        try {
            value(0, true);
        } catch (const Bad &) {
            // A break in the text anywhere in the walk discards the result, even if the wanted
            // object was already read.
            return std::nullopt;
        }
        return m_found;
    }

private:
    // Thrown by the reading methods to get out of any depth of nesting at once; MembersAt catches
    // it, so it does not leave the class.
    struct Bad
    {
    };

    void skipBlanks()
    {
        // The cast to uchar matters for bytes above 127: a negative char would otherwise turn into
        // a huge character code.
        while (m_pos < m_text.size() && QChar::isSpace(uchar(m_text.at(m_pos))))
            ++m_pos;
    }
    char peek()
    {
        // Leaves m_pos on the character it returns, which is why callers can step over it with a
        // plain ++m_pos. The end of the text counts as an error, since a value or a closing sign
        // is still due whenever this is called.
        skipBlanks();
        if (m_pos >= m_text.size())
            throw Bad();
        return m_text.at(m_pos);
    }
    void expect(char c)
    {
        if (peek() != c)
            throw Bad();
        ++m_pos;
    }
    QString string()
    {
        expect('"');
        QByteArray raw;
        while (true) {
            if (m_pos >= m_text.size())
                throw Bad();
            const char c = m_text.at(m_pos++);
            if (c == '"')
                break;
            raw += c;
            // A backslash is copied together with the character after it, so an escaped quote does
            // not end the string. In a\"b the quote is taken as part of the pair and reading goes
            // on to b.
            if (c == '\\') {
                if (m_pos >= m_text.size())
                    throw Bad();
                raw += m_text.at(m_pos++);
            }
        }
        // The escapes are read by the JSON parser itself.
        const QJsonDocument doc = QJsonDocument::fromJson("[\"" + raw + "\"]");
        // The raw text was wrapped in an array to give the parser a complete document. If the
        // parser rejects it, the array is empty and the result is an empty string, not Bad.
        return doc.array().at(0).toString();
    }
    // AOnPath: this value is the object at the path's first ALevel names.
    void value(int ALevel, bool AOnPath)
    {
        // The first character decides the kind of value. Each call consumes exactly one value and
        // leaves m_pos right behind it, which the loops over members and elements rely on.
        const char c = peek();
        if (c == '{') {
            ++m_pos;
            // For the path formattedResults.ruleResults the top object has level 0,
            // formattedResults level 1 and ruleResults level 2. Level 2 equals the path's length,
            // so that object's names are the ones kept. An empty path makes the top object the
            // target.
            const bool target = AOnPath && ALevel == m_path.size();
            QStringList members;
            if (peek() == '}') {
                ++m_pos;
            } else {
                while (true) {
                    const QString name = string();
                    expect(':');
                    members << name;
                    // A member stays on the path only if its parent is on it and its name is the
                    // next one. The level must be compared with the size before m_path.at is
                    // called, or the index could run past the end.
                    value(ALevel + 1, AOnPath && ALevel < m_path.size() && name == m_path.at(ALevel));
                    if (peek() == ',') {
                        ++m_pos;
                        continue;
                    }
                    expect('}');
                    break;
                }
            }
            if (target && !m_found)
                m_found = members;
        } else if (c == '[') {
            ++m_pos;
            if (peek() == ']') {
                ++m_pos;
                return;
            }
            while (true) {
                // Elements of an array are never on the path, since a path consists of member
                // names only.
                value(ALevel, false);
                if (peek() == ',') {
                    ++m_pos;
                    continue;
                }
                expect(']');
                break;
            }
        } else if (c == '"') {
            string();
        } else {
            // number, true, false, null
            const qsizetype start = m_pos;
            // The word or number itself is not checked, just skipped up to the next separator. An
            // empty run is an error: in "[1,]" the value after the comma would start at the
            // bracket.
            while (m_pos < m_text.size() && !QByteArrayView(",]} \t\r\n").contains(m_text.at(m_pos)))
                ++m_pos;
            if (m_pos == start)
                throw Bad();
        }
    }

    // A reference, not a copy: the text must outlive the walker.
    const QByteArray &m_text;
    qsizetype m_pos = 0;
    QStringList m_path;
    std::optional<QStringList> m_found;
};

QJsonValue at(const QJsonObject &AObject, const QString &APath)
{
    // A missing name or a step that is no object becomes an empty object through toObject, so the
    // walk ends with an undefined value instead of an error. Callers therefore test the type of
    // the result. Names that contain a dot cannot be reached.
    QJsonValue v = AObject;
    for (const QString &name : APath.split(QLatin1Char('.')))
        v = v.toObject().value(name);
    return v;
}

// One rule of the reply into its sub-item.
void readRule(TAnalysisRun &ARun, TsviValueItem *ASub, const QJsonObject &ARule)
{
    ASub->Title = ARule.value(QStringLiteral("localizedRuleName")).toString();
    ARun.Progress(ASub->Title, QString());
    // Stays as the recommendation unless the rule's first URL block brings a header text further
    // down.
    ASub->Recommendation = CheckText(QStringLiteral("IDS_179"));
    ASub->RecCase = 0;
    ASub->Data = CheckText(QStringLiteral("ID_NoData"));
    QString link;
    const QJsonValue format = at(ARule, QStringLiteral("summary.format"));
    ASub->Data = format.isString()
                     ? PageSpeedText(format.toString(), at(ARule, QStringLiteral("summary.args")).toArray(), link)
                     : CheckText(QStringLiteral("IDS_270"));
    if (!link.isEmpty())
        ASub->ExtraData = ASub->Description = link;
    const QJsonValue impact = ARule.value(QStringLiteral("ruleImpact"));
    // Without a numeric impact no value is set here.
    if (impact.isDouble())
        ASub->SetValue(PageSpeedValue(impact.toDouble()));
    // Just the first block is used. Reading its header before the test for emptiness does no harm,
    // as QJsonArray::at gives an undefined value beyond the end.
    const QJsonArray blocks = ARule.value(QStringLiteral("urlBlocks")).toArray();
    const QJsonValue header = at(blocks.at(0).toObject(), QStringLiteral("header.format"));
    if (!blocks.isEmpty() && header.isString()) {
        // Cleared so that the summary's link is not mistaken for one from the header. A link in
        // the header replaces the summary's; without one the summary's stays, and the general
        // rules address is used only when the description is still empty.
        link.clear();
        ASub->Recommendation =
            PageSpeedText(header.toString(), at(blocks.at(0).toObject(), QStringLiteral("header.args")).toArray(), link);
        if (!link.isEmpty())
            ASub->ExtraData = ASub->Description = link;
        if (ASub->Description.isEmpty())
            ASub->Description = g_PageSpeedRulesURL;
    }
}

} // namespace

QString PageSpeedStrategy(int AStrategy)
{
    return AStrategy == 1 ? QStringLiteral("desktop") : QStringLiteral("mobile");
}

QString PageSpeedLocale(int ALanguage)
{
    switch (ALanguage) {
    case 2: return QStringLiteral("de");
    case 3: return QStringLiteral("fr");
    case 4: return QStringLiteral("es");
    default: return QStringLiteral("en");
    }
}

QString PageSpeedRequest(const QString &AAPIAddress, const QString &AProjectURL, int AStrategy,
                         const QString &AKey, int ALanguage)
{
    // Closing slashes are cut because the path appended below begins with one.
    QString base = AAPIAddress.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const auto encoded = [](const QString &AText) { return QString::fromLatin1(QUrl::toPercentEncoding(AText)); };
    // All four values go into a single arg call, which replaces the markers in one pass. Chained
    // calls would take the "%3" of an encoded colon, "%3A", for a marker.
    return base + QStringLiteral("/pagespeedonline/v2/runPagespeed")
           + QStringLiteral("?url=%1&strategy=%2&key=%3&locale=%4")
                 .arg(encoded(AProjectURL), PageSpeedStrategy(AStrategy), encoded(AKey), PageSpeedLocale(ALanguage));
}

int PageSpeedValue(double AImpact)
{
    // The higher the impact, the lower the value: 12.3 gives 87.7, rounded to 88. An impact above
    // 100 ends at 0 and a negative one at 100.
    return int(std::clamp<qint64>(vx::roundHalfEven(100.0 - AImpact), 0, 100));
}

QString PageSpeedText(const QString &AFormat, const QJsonArray &AArgs, QString &ALink)
{
    // Fills the service's text with its arguments: "Save {{SIZE}}" with the key SIZE and the value
    // 12 KiB becomes "Save 12 KiB". For a link the two markers vanish, the words between them stay
    // and the target goes to ALink. ALink is not written without a link argument, so callers pass
    // it in empty; with several links the last one counts.
    QString text = AFormat;
    for (const QJsonValue &arg : AArgs) {
        const QJsonObject a = arg.toObject();
        const QString type = a.value(QStringLiteral("type")).toString();
        const QString key = a.value(QStringLiteral("key")).toString();
        const QString value = a.value(QStringLiteral("value")).toString();
        if (type.compare(QLatin1String("HYPERLINK"), Qt::CaseInsensitive) == 0) {
            text.remove(QStringLiteral("{{BEGIN_LINK}}"), Qt::CaseInsensitive);
            text.remove(QStringLiteral("{{END_LINK}}"), Qt::CaseInsensitive);
            ALink = value;
        } else {
            text.replace(QStringLiteral("{{") + key + QStringLiteral("}}"), value, Qt::CaseInsensitive);
        }
    }
    return text;
}

QStringList JsonMemberOrder(const QByteArray &AJson, const QString &APath)
{
    // An empty path needs its own case, because split would return a list with one empty name and
    // the walker would look for a member called "".
    const QStringList path = APath.isEmpty() ? QStringList() : APath.split(QLatin1Char('.'));
    return TJsonWalker(AJson).MembersAt(path).value_or(QStringList());
}

QJsonObject LastPageSpeedReply()
{
    return g_lastReply;
}

bool IsPageSpeedElement(int AID)
{
    return AID == kDesktopItem || AID == kMobileItem;
}

void CheckPageSpeed(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem)
{
    ARun.Progress(CheckText(QStringLiteral("IDS_533")), QString());
    if (g_PageSpeedAPIURL.trimmed().isEmpty())
        throw TCheckFailed(CheckText(QStringLiteral("IDS_PageSpeedNotRead"),
                                     {CheckText(QStringLiteral("IDS_NoServiceAddress"))}));
    // Any ID other than the desktop item's is requested as mobile.
    const int strategy = AItem->ID == kDesktopItem ? 1 : 0;
    // The request carries the key: it goes to the service and nowhere else.
    const TFetchResult fetched =
        FetchURL(ARun, PageSpeedRequest(g_PageSpeedAPIURL, ARun.Project()->URL, strategy, g_PageSpeedKey, g_Language));
    if (!fetched.Ok())
        throw TCheckFailed(CheckText(QStringLiteral("IDS_PageSpeedNotRead"), {fetched.ErrorText}));

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(fetched.Body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw TCheckFailed(CheckText(QStringLiteral("IDS_PageSpeedNotRead"), {CheckText(QStringLiteral("IDS_ReplyNotJSON"))}));
    g_lastReply = doc.object();
    const QJsonValue rules = at(g_lastReply, QStringLiteral("formattedResults.ruleResults"));
    if (!rules.isObject())
        throw TCheckFailed(CheckText(QStringLiteral("IDS_PageSpeedNotRead"), {CheckText(QStringLiteral("IDS_ReplyWithoutValue"))}));
    const QJsonObject ruleResults = rules.toObject();
    QStringList order = JsonMemberOrder(fetched.Body, QStringLiteral("formattedResults.ruleResults"));
    // Both readings of the reply must agree on the number of rules. If the walk failed or a name
    // occurs twice, they differ, and the parser's order by name is used instead.
    if (order.size() != ruleResults.size())
        order = ruleResults.keys();

    // Old sub-items are removed only now, after the last of the checks that can give up on the
    // whole reply, so a failed request leaves the earlier results standing.
    ARun.ClearSubItems(ANode, AItem);
    int attention = 0;
    for (const QString &key : order) {
        ARun.WaitStep();
        TsviValueItem *sub = NewSubItem(ARun, ANode, AItem, key);
        sub->Checked = true;
        sub->FixAction = 19;
        // A sub-item takes over the importance of the default item with the parent's ID; the rules
        // have no defaults of their own here.
        if (DefaultAnalysisItem)
            if (const TsviValueItem *defaults = DefaultAnalysisItem->FindItem(AItem->ID))
                sub->Importance = defaults->Importance;
        const QJsonValue rule = ruleResults.value(key);
        if (!rule.isObject()) {
            sub->Data = CheckText(QStringLiteral("IDS_270"));
            // Skips FinishSubItem and the count below, but the rule still belongs to the total in
            // the closing text.
            continue;
        }
        try {
            readRule(ARun, sub, rule.toObject());
        } catch (const vx::Error &) {
            // One rule that cannot be read costs only itself.
        }
        FinishSubItem(ARun, sub, AItem);
        // The status is read after FinishSubItem, and only rules that are not optimized enter the
        // rating count and the attention number.
        if (sub->OptimizationStatus == osNotoptimized) {
            ARun.CountRating(sub->Value());
            ++attention;
        }
    }
    // A rated item does not go on saying that it has no data.
    AItem->Data = CheckText(QStringLiteral("IDS_PageSpeedRules"),
                            {QString::number(order.size()), QString::number(attention)});
}
