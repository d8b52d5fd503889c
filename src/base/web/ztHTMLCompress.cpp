#include "web/ztHTMLCompress.h"

#include <initializer_list>
#include <utility>

std::array<std::atomic<bool>, 8> HTMLCompressOptions{};

namespace {

inline char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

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

} // namespace

QString CompressHTML(const QString &S)
{
    // The text keeps every character; only the listed substitutions change it.
    QString s = S;
    if (HTMLCompressOptions[0])
        apply(s, {{u"<strong>", u"<b>"}, {u"</strong>", u"</b>"}, {u"<em>", u"<i>"},
                  {u"</em>", u"</i>"}, {u"<strike>", u"<s>"}, {u"</strike>", u"</s>"}});
    if (HTMLCompressOptions[7])
        apply(s, {{u"<blockquote>", u"<ul>"}, {u"</blockquote>", u"</ul>"}});
    if (HTMLCompressOptions[5])
        apply(s, {{u"\r", u""}, {u"\n", u""}});
    else if (HTMLCompressOptions[4])
        apply(s, {{u"\r\n\r\n", u"\r\n"}, {u"\r\r", u"\r"}, {u"\n\n", u"\n"}});
    if (HTMLCompressOptions[1])
        apply(s, {{u"\t", u" "},       {u"    ", u" "},    {u"   ", u" "},    {u"  ", u" "},
                  {u" >", u">"},       {u"> <t", u"><t"},  {u"> </t", u"></t"},
                  {u"> <l", u"><l"},   {u"> </l", u"></l"}, {u"> <ul", u"><ul"},
                  {u"> </ul", u"></ul"}, {u"> <blo", u"><blo"}, {u"> </blo", u"></blo"},
                  {u"> <p", u"><p"},   {u"> </p", u"></p"}, {u"> <h", u"><h"},
                  {u"> </h", u"></h"}, {u" <br>", u"<br>"}, {u"<br> ", u"<br>"}});
    return s;
}
