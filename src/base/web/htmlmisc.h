#pragma once
// Small helpers for HTML text: entities and the text of a tag.
#include <QString>
#include <QStringList>
#include <QStringView>

// "&" first, then "<", ">", "'" and '"'.
QString EncodeEntities(const QString &S);
// The text a reference name stands for ("amp", "#65"); empty when unknown.
QString DecodeEntity(const QString &Name);
// Decodes numeric references and the built-in names; anything else stays as written.
QString DecodeEntities(const QString &S);
// Splits a tag's text into its name and attribute lines "name=value".
void ParseTagText(const QString &TagText, QStringList &Params, QString &Name);
// "<name a="b" c>": values with a double quote are put in apostrophes.
QString BuildTagText(const QString &Name, const QStringList &Params);

namespace vx {

// Trims every character up to and including the blank (controls too), as the
// page texts of this program have always been trimmed.
QStringView trimBlanks(QStringView s);
QStringView trimRightBlanks(QStringView s);
inline QString trimmedBlanks(const QString &s)
{
    const QStringView v = trimBlanks(s);
    return v.size() == s.size() ? s : v.toString();
}

// Value of the first line "name=value" whose name equals `name` in any case;
// empty when there is none.
QString paramValue(const QStringList &params, QStringView name);

// True when a and b are equal, ASCII letters compared without case.
bool equalsNoCase(QStringView a, QStringView b);

// Tokenises the text of a tag (without "<" and ">") into the tokens
// ParseTagText yields, calling sink(const QString &token) for each; `tok` is a
// scratch buffer reused between calls.
template <class Emit>
void tokenizeTagText(QStringView t, QString &tok, Emit &&sink)
{
    tok.clear();
    bool inD = false, inS = false;
    qsizetype piece = 0;
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = t[i].unicode();
        const bool quoted = inD || inS;
        if (!quoted && (c == u'\t' || c == u'\n' || c == u' ')) {
            tok.append(t.mid(piece, i - piece));
            if (!tok.isEmpty())
                sink(tok);
            tok.clear();
            piece = i + 1;
        } else if (!quoted && c == u'\r') {
            tok.append(t.mid(piece, i - piece));
            piece = i + 1;
        } else if (c == u'"' && !inS) {
            inD = !inD;
            tok.append(t.mid(piece, i - piece));
            piece = i + 1;
        } else if (c == u'\'' && !inD) {
            inS = !inS;
            tok.append(t.mid(piece, i - piece));
            piece = i + 1;
        } else if (c == u'=' && !quoted) {
            tok.append(t.mid(piece, i + 1 - piece));
            qsizetype j = i + 1;
            while (j < n && (t[j] == u'\t' || t[j] == u'\n' || t[j] == u'\r' || t[j] == u' '))
                ++j;
            piece = j;
            i = j - 1;
        }
    }
    tok.append(t.mid(piece));
    if (!tok.isEmpty())
        sink(tok);
}

// The attribute lines of a tag's text (without "<" and ">"), its name left out.
QStringList tagParams(QStringView tagText);

// Appends one text node as an element's GetPCData2 gathers it: trimmed, empty
// ones left out, each followed by a blank.
void appendPCData2(QString &out, QStringView text);
// An element's InnerText from what appendPCData2 gathered: trimmed, controls
// made blanks, runs of blanks made one.
QString innerTextOf(QStringView pcData2);

// Appends one attribute line as BuildTagText renders it.
void appendAttribute(QString &out, QStringView line);

} // namespace vx
