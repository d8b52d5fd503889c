#include "web/ztHTMLCompress.h"
#include "web/htmlmisc.h"

#include <QList>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

std::array<std::atomic<bool>, 8> HTMLCompressOptions{};

namespace {

// Replaces every occurrence of `from` (ASCII letters in any case) in one
// left-to-right pass.
void replaceAll(QString &s, QStringView from, QStringView to)
{
    const qsizetype n = s.size(), m = from.size();
    if (m == 0 || n < m)
        return;
    const char16_t first = asciiLower(from[0].unicode());
    const char16_t *p = reinterpret_cast<const char16_t *>(s.constData());
    QString out;
    qsizetype copied = 0, i = 0;
    bool changed = false;
    while (i + m <= n) {
        if (asciiLower(p[i]) == first) {
            qsizetype k = 1;
            while (k < m && asciiLower(p[i + k]) == asciiLower(from[k].unicode()))
                ++k;
            if (k == m) {
                if (!changed) {
                    out.reserve(n);
                    changed = true;
                }
                out.append(QStringView(p + copied, i - copied));
                out.append(to);
                i += m;
                copied = i;
                continue;
            }
        }
        ++i;
    }
    if (!changed)
        return;
    out.append(QStringView(p + copied, n - copied));
    s = std::move(out);
}

using Pairs = std::initializer_list<std::pair<const char16_t *, const char16_t *>>;

void apply(QString &s, Pairs pairs)
{
    for (const auto &[from, to] : pairs)
        replaceAll(s, QStringView(from), QStringView(to));
}

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Every line break removed. A browser reads one as a blank: where a run of
// them alone parts two words, two inline elements or a tag's name from its
// attributes, one blank stays.
void removeLineBreaks(QString &s)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && !isLineBreak(s[i]))
        ++i;
    if (i == n)
        return;
    QString out;
    out.reserve(n);
    out.append(QStringView(s).left(i));
    while (i < n) {
        if (!isLineBreak(s[i])) {
            out += s[i++];
            continue;
        }
        qsizetype j = i;
        while (j < n && isLineBreak(s[j]))
            ++j;
        if (!out.isEmpty() && j < n && !blank(out.back()) && !blank(s[j]))
            out += u' ';
        i = j;
    }
    s = std::move(out);
}

// Elements whose content is taken as written: a line break ends a "//"
// comment in a script, and preformatted text and text areas show every blank.
constexpr std::array<QStringView, 4> kRawElements{u"script", u"style", u"pre", u"textarea"};

bool isNameEnd(QChar c)
{
    return c.isSpace() || c == u'>' || c == u'/';
}

// Whether s holds the tag name `name` (any case) at `at`, followed by the
// end of the name.
bool nameAt(const QString &s, qsizetype at, QStringView name)
{
    return at + name.size() <= s.size()
           && QStringView(s).mid(at, name.size()).compare(name, Qt::CaseInsensitive) == 0
           && (at + name.size() == s.size() || isNameEnd(s[at + name.size()]));
}

// The end (one past the '>') of the tag that starts at `at`; quoted
// attribute values may hold a '>'. s.size() when it does not end.
qsizetype tagEnd(const QString &s, qsizetype at)
{
    QChar quote;
    for (qsizetype i = at + 1; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return i + 1;
        }
    }
    return s.size();
}

// The text cut into the stretches the whitespace groups may change and the
// raw contents between them (the tags themselves belong to the former).
struct Stretch
{
    QString text;
    bool raw;
};

QList<Stretch> splitRawContent(const QString &s)
{
    QList<Stretch> out;
    qsizetype from = 0, i = 0;
    while ((i = s.indexOf(u'<', i)) >= 0) {
        const auto name = std::find_if(kRawElements.begin(), kRawElements.end(),
                                       [&](QStringView n) { return nameAt(s, i + 1, n); });
        if (name == kRawElements.end()) {
            ++i;
            continue;
        }
        const qsizetype contentStart = tagEnd(s, i);
        qsizetype contentEnd = contentStart;
        for (;; ++contentEnd) {
            contentEnd = s.indexOf(QLatin1String("</"), contentEnd);
            if (contentEnd < 0 || nameAt(s, contentEnd + 2, *name))
                break;
        }
        if (contentEnd < 0)
            contentEnd = s.size();
        out.append({s.mid(from, contentStart - from), false});
        out.append({s.mid(contentStart, contentEnd - contentStart), true});
        from = i = contentEnd;
    }
    out.append({s.mid(from), false});
    return out;
}

// Short forms of whole tags: an opening tag is shortened only in its bare
// form ("<strong>"), and a closing tag only when its own opening tag was.
void shortenTags(QString &s, const std::vector<std::pair<QStringView, QStringView>> &names)
{
    std::vector<std::vector<bool>> open(names.size()); // per name: was each open tag shortened
    QString out;
    out.reserve(s.size());
    qsizetype copied = 0;
    for (qsizetype i = s.indexOf(u'<'); i >= 0; i = s.indexOf(u'<', i + 1)) {
        const bool closing = i + 1 < s.size() && s[i + 1] == u'/';
        const qsizetype at = i + (closing ? 2 : 1);
        size_t k = 0;
        for (const auto &[name, shortName] : names) {
            if (nameAt(s, at, name)) {
                const bool bare = at + name.size() < s.size() && s[at + name.size()] == u'>';
                bool shorten = false;
                if (!closing) {
                    open[k].push_back(bare);
                    shorten = bare;
                } else if (!open[k].empty()) {
                    shorten = bare && open[k].back();
                    open[k].pop_back();
                }
                if (shorten) {
                    out.append(QStringView(s).mid(copied, at - copied));
                    out.append(shortName);
                    copied = at + name.size();
                }
                break;
            }
            ++k;
        }
    }
    if (copied == 0)
        return;
    out.append(QStringView(s).mid(copied));
    s = std::move(out);
}

} // namespace

QString CompressHTML(const QString &S)
{
    // The text keeps every character; only the listed substitutions change it.
    QString s = S;
    std::vector<std::pair<QStringView, QStringView>> shortNames;
    if (HTMLCompressOptions[0])
        shortNames.insert(shortNames.end(), {{u"strong", u"b"}, {u"em", u"i"}, {u"strike", u"s"}});
    if (HTMLCompressOptions[7])
        shortNames.push_back({u"blockquote", u"ul"});
    if (!shortNames.empty())
        shortenTags(s, shortNames);

    const bool lineBreaks = HTMLCompressOptions[5] || HTMLCompressOptions[4];
    if (!lineBreaks && !HTMLCompressOptions[1])
        return s;
    QString out;
    out.reserve(s.size());
    for (Stretch &part : splitRawContent(s)) {
        if (!part.raw) {
            if (HTMLCompressOptions[5])
                removeLineBreaks(part.text);
            else if (HTMLCompressOptions[4])
                apply(part.text, {{u"\r\n\r\n", u"\r\n"}, {u"\r\r", u"\r"}, {u"\n\n", u"\n"}});
            if (HTMLCompressOptions[1])
                apply(part.text,
                      {{u"\t", u" "},       {u"    ", u" "},    {u"   ", u" "},    {u"  ", u" "},
                       {u" >", u">"},       {u"> <t", u"><t"},  {u"> </t", u"></t"},
                       {u"> <l", u"><l"},   {u"> </l", u"></l"}, {u"> <ul", u"><ul"},
                       {u"> </ul", u"></ul"}, {u"> <blo", u"><blo"}, {u"> </blo", u"></blo"},
                       {u"> <p", u"><p"},   {u"> </p", u"></p"}, {u"> <h", u"><h"},
                       {u"> </h", u"></h"}, {u" <br>", u"<br>"}, {u"<br> ", u"<br>"}});
        }
        out += part.text;
    }
    return out;
}
