#pragma once
// Small helpers for HTML text: entities and the text of a tag.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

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

// Case folding for HTML's names and keywords, which are ASCII: the parser's
// loops must not pay for Unicode case mapping.
inline char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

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
// ParseTagText yields. A token is the join of one or more pieces of the text
// (quotes split it): sink(const QStringView *pieces, qsizetype count) gets
// them without a copy, for every token that is not empty.
template <class Emit>
void tokenizeTagPieces(QStringView t, Emit &&sink)
{
    QVarLengthArray<QStringView, 8> pieces;
    const auto add = [&](qsizetype from, qsizetype to) {
        if (to > from)
            pieces.append(t.mid(from, to - from));
    };
    const auto flush = [&] {
        if (!pieces.isEmpty())
            sink(pieces.constData(), pieces.size());
        pieces.clear();
    };
    bool inD = false, inS = false;
    qsizetype piece = 0;
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = t[i].unicode();
        const bool quoted = inD || inS;
        if (!quoted && (c == u'\t' || c == u'\n' || c == u' ')) {
            add(piece, i);
            flush();
            piece = i + 1;
        } else if (!quoted && c == u'\r') {
            add(piece, i);
            piece = i + 1;
        } else if (c == u'"' && !inS) {
            inD = !inD;
            add(piece, i);
            piece = i + 1;
        } else if (c == u'\'' && !inD) {
            inS = !inS;
            add(piece, i);
            piece = i + 1;
        } else if (c == u'=' && !quoted) {
            add(piece, i + 1);
            qsizetype j = i + 1;
            while (j < n && (t[j] == u'\t' || t[j] == u'\n' || t[j] == u'\r' || t[j] == u' '))
                ++j;
            piece = j;
            i = j - 1;
        }
    }
    add(piece, n);
    flush();
}

// As tokenizeTagPieces, each token joined: sink(const QString &token); `tok`
// is a scratch buffer reused between calls.
template <class Emit>
void tokenizeTagText(QStringView t, QString &tok, Emit &&sink)
{
    tokenizeTagPieces(t, [&](const QStringView *pieces, qsizetype count) {
        tok.clear();
        for (qsizetype k = 0; k < count; ++k)
            tok.append(pieces[k]);
        sink(tok);
    });
}

// The value of the first attribute line of a tag's text whose name equals
// `name` in any case, as paramValue(tagParams(tagText), name) gives it, without
// building the list.
QString tagParamValue(QStringView tagText, QStringView name);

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
