/*
 * Reads HTML leniently in one pass and offers the result as a node tree or as a stream of events.
 * TParseRun is a state machine over the text; its stack of open elements decides where nodes go
 * and which ones an end tag closes, and with a sink it reports the same structure without building
 * nodes. Tag names are cached in the parser from run to run, so a run must leave their open counts
 * at zero. TTagNode renders and searches the tree. The title and meta methods of THTMLParser parse
 * the HTML member again on each call and edit that text through the positions recorded in the
 * nodes.
 */
#include "web/HTMLParser.h"

#include "web/htmlmisc.h"

#include <QCoreApplication>

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Bit flags, combined per tag in kKnownTags and tested singly in impliedEnd, createElement,
// scanElement and enterContent.
enum : uint8_t {
    fBlock = 1,    // closes an open "p"
    fOptEnd = 2,   // a start tag of the same name closes it
    fEmpty = 4,    // no end tag, never pushed
    fRaw = 8,      // content skipped up to its end tag
    fP = 16,       // the "p" element itself
};

struct KnownTag
{
    std::u16string_view name;
    uint8_t flags;
};

// Names must be in lower case, because knownFlags compares them exactly with an already lowered
// name. A tag that is not listed gets no flags: it is pushed like any container and no start tag
// of its own name closes it.
constexpr KnownTag kKnownTags[] = {
    {u"p", fBlock | fOptEnd | fP}, {u"h1", fBlock}, {u"h2", fBlock}, {u"h3", fBlock},
    {u"h4", fBlock}, {u"h5", fBlock}, {u"h6", fBlock}, {u"ul", fBlock}, {u"ol", fBlock},
    {u"dir", fBlock}, {u"menu", fBlock}, {u"pre", fBlock}, {u"dl", fBlock},
    {u"div", fBlock}, {u"center", fBlock}, {u"noscript", fBlock}, {u"noframes", fBlock},
    {u"blockquote", fBlock}, {u"form", fBlock}, {u"isindex", fBlock | fEmpty},
    {u"hr", fBlock | fEmpty}, {u"table", fBlock}, {u"fieldset", fBlock},
    {u"address", fBlock}, {u"dt", fOptEnd}, {u"dd", fOptEnd}, {u"li", fOptEnd},
    {u"option", fOptEnd}, {u"thead", fOptEnd}, {u"tfoot", fOptEnd},
    {u"colgroup", fOptEnd}, {u"tr", fOptEnd}, {u"th", fOptEnd}, {u"td", fOptEnd},
    {u"body", fOptEnd}, {u"html", fOptEnd}, {u"head", fOptEnd}, {u"basefont", fEmpty},
    {u"br", fEmpty}, {u"area", fEmpty}, {u"link", fEmpty}, {u"img", fEmpty},
    {u"param", fEmpty}, {u"input", fEmpty}, {u"col", fEmpty}, {u"frame", fEmpty},
    {u"base", fEmpty}, {u"meta", fEmpty}, {u"script", fRaw}, {u"style", fRaw},
};

// A linear search is enough, since Names calls this once for each new lowered name and keeps the
// result.
uint8_t knownFlags(QStringView lower)
{
    const std::u16string_view v(lower.utf16(), size_t(lower.size()));
    for (const KnownTag &k : kKnownTags)
        if (k.name == v)
            return k.flags;
    return 0;
}

// The string starts uninitialized, so the loop has to write each position; the length stays that
// of the input.
QString asciiLowered(QStringView v)
{
    QString r(v.size(), Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(r.data());
    for (qsizetype i = 0; i < v.size(); ++i)
        d[i] = asciiLower(v[i].unicode());
    return r;
}

// With is_transparent the maps can be searched by a view into the page, without allocating a
// QString per tag. Both overloads must give the same hash for the same text, so the QString one
// goes through a view as well.
struct ViewHash
{
    using is_transparent = void;
    size_t operator()(QStringView v) const noexcept { return qHash(v); }
    size_t operator()(const QString &v) const noexcept { return qHash(QStringView(v)); }
};
struct ViewEq
{
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
};

// Character classes per state, for the scanning loops.
struct CharSet
{
    // Indexed by character code. Codes of 128 and above have no entry, and scan passes over them
    // without stopping.
    bool t[128] = {};
    constexpr CharSet(std::u16string_view chars)
    {
        for (char16_t c : chars)
            t[c] = true;
        // A line break is in each set, whatever the state, because run counts rows and finds
        // columns from the breaks that scan stops at.
        t[u'\n'] = true;
    }
};

constexpr CharSet kTextSet(u"<>");
constexpr CharSet kEndTagSet(u"<>");
constexpr CharSet kCommentSet(u">");
constexpr CharSet kDeclSet(u"-[><");
constexpr CharSet kDeclCommentSet(u"->");
constexpr CharSet kSectionSet(u"]");
constexpr CharSet kRawSet(u"<");

// Gives the index of the next character that matters in the current state, or n when there is
// none. The caller must test for n before it reads.
inline qsizetype scan(const char16_t *s, qsizetype i, qsizetype n, const CharSet &set)
{
    while (i < n) {
        const char16_t c = s[i];
        if (c < 128 && set.t[c])
            break;
        ++i;
    }
    return i;
}

inline bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The etEwoS text still holds its %1; TParseRun::error fills in the tag name after translation.
QString errorText(TErrorType type)
{
    switch (type) {
    case etULQ:
        return QCoreApplication::translate("THTMLParser", "Unexpected \"<\" encountered");
    case etEwoS:
        return QCoreApplication::translate("THTMLParser",
                                           "End tag found without matching start tag: %1");
    case etURQ:
        return QCoreApplication::translate("THTMLParser", "Unexpected \">\" encountered");
    }
    return QString();
}

// Walks the subtree below `root` (not root itself) in document order.
template <class F>
void forDescendants(const THierarchyNode *root, F &&f)
{
    // The next node is looked up after f returns, so f must not remove or free the node it is
    // given. The const_cast lets const search methods hand out nodes that can be changed.
    for (const THierarchyNode *n = root->FirstChild(); n; n = THierarchyNode::NextInTree(n, root))
        f(const_cast<THierarchyNode *>(n));
}

// Takes the first match in document order and gives null when there is none, which callers use to
// detect a missing title or head.
TTagNode *firstElement(const TTagNode *root, QStringView name)
{
    for (const THierarchyNode *n = root->FirstChild(); n; n = THierarchyNode::NextInTree(n, root))
        if (n->NodeType() == ntElement && vx::equalsNoCase(n->Caption(), name))
            return static_cast<TTagNode *>(const_cast<THierarchyNode *>(n));
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- names

struct LowerName
{
    // One entry per name regardless of case, so comparing two LowerName pointers compares two tag
    // names. The open count lets closeTag tell at once whether an end tag has a partner on the
    // stack.
    QString lower;
    uint8_t flags = 0;
    int open = 0;   // elements of this name on the stack
};

struct SpelledName
{
    // One entry per spelling: "BR" and "br" have separate captions but point to the same
    // LowerName, so they behave alike and still render as written.
    vx::SharedName caption;
    LowerName *lower = nullptr;
};

struct THTMLParser::Names
{
    // Entries refer to each other by pointer. That holds while the maps grow, as an unordered_map
    // does not move its elements when it rehashes.
    std::unordered_map<QString, SpelledName, ViewHash, ViewEq> spelled;
    std::unordered_map<QString, LowerName, ViewHash, ViewEq> lowers;

    LowerName *findLower(QStringView lower)
    {
        auto it = lowers.find(lower);
        return it == lowers.end() ? nullptr : &it->second;
    }

    // A known spelling costs one lookup. A new one is lowered, joined to an existing LowerName or
    // given a fresh one with its flags, and then stored. The reference stays valid until trim
    // clears the maps.
    const SpelledName &forCaption(QStringView caption)
    {
        auto it = spelled.find(caption);
        if (it != spelled.end())
            return it->second;
        const QString lower = asciiLowered(caption);
        LowerName *ln = findLower(lower);
        if (!ln) {
            LowerName fresh;
            fresh.lower = lower;
            fresh.flags = knownFlags(lower);
            ln = &lowers.emplace(lower, std::move(fresh)).first->second;
        }
        SpelledName sn;
        sn.caption = vx::SharedName(caption.toString());
        sn.lower = ln;
        return spelled.emplace(sn.caption.text(), std::move(sn)).first->second;
    }

    // Names of one hostile page should not pile up in a long-lived parser.
    void trim()
    {
        // Both maps go together, since the entries of spelled point into lowers. Parse and Scan
        // call this before they create a run; during one, the stack would be left with dangling
        // name pointers.
        if (spelled.size() > 4096 || lowers.size() > 4096) {
            spelled.clear();
            lowers.clear();
        }
    }
};

// ---------------------------------------------------------------- parse run

struct TParseRun
{
    // The order is tied to the sets array in run, which is indexed by state. A new state needs its
    // character set at the same place there.
    enum State { sText, sTag, sEndTag, sComment, sDecl, sDeclComment, sSection, sRaw };

    // Keeps only a pointer into the text, so the string must outlive the run and stay unchanged.
    TParseRun(THTMLParser &parser, const QString &text, THTMLScanSink *scanSink = nullptr)
        : p(parser), names(*parser.m_names),
          s(reinterpret_cast<const char16_t *>(text.constData())), n(text.size()),
          root(parser.m_tree.get()), sink(scanSink)
    {
        stack.reserve(64);
    }

    // Elements may still be open when the text ends, while their LowerName entries live on in the
    // parser. A count left above 0 would make closeTag in the next run look for a partner on a
    // stack that does not hold one.
    ~TParseRun()
    {
        for (const Open &o : stack)
            o.name->open = 0;
    }

    struct Open
    {
        TTagNode *node;   // nullptr in a scan
        LowerName *name;
        int id;
    };

    THTMLParser &p;
    THTMLParser::Names &names;
    const char16_t *s;
    qsizetype n;
    TTagNode *root;
    THTMLScanSink *sink;   // set: report to it and build no tree
    int nextId = 0;
    std::vector<Open> stack;
    State state = sText;
    // i is the reading position, seg the start of the piece being collected and lineStart the
    // first character of the current row. Moving on in i alone keeps a character in the piece;
    // setting seg starts a new one.
    qsizetype i = 0, seg = 0, lineStart = 0;
    int row = 1;
    qsizetype tagStart = 0;
    int tagRow = 1, tagCol = 1;
    // The script or style element whose end is being looked for; only meaningful in state sRaw.
    LowerName *rawName = nullptr;
    QString tok, slowName;
    QString shortTexts[64];   // recent short texts (blanks, line breaks) shared

    // Columns count from 1, so the first character of a row is column 1.
    int col(qsizetype at) const { return int(at - lineStart + 1); }
    TTagNode *parent() const { return stack.empty() ? root : stack.back().node; }

    void append(TTagNode *node) { parent()->AppendChildUnchecked(node); }

    // The two handlers get different texts: OnSyntaxWarning a fixed English one with the position
    // appended, OnError the translated one with row and column as separate arguments.
    void error(TErrorType type, const QString &name, int r, int c)
    {
        if (p.OnSyntaxWarning) {
            QString w;
            switch (type) {
            case etULQ: w = QStringLiteral("Unexpected \"<\" encountered"); break;
            case etEwoS: w = QStringLiteral("End tag found without matching start tag: ") + name; break;
            case etURQ: w = QStringLiteral("Unexpected \">\" encountered"); break;
            }
            w += QStringLiteral(" [Row:%1,Col:%2]").arg(r).arg(c);
            p.OnSyntaxWarning(&p, w);
        }
        if (p.OnError) {
            QString t = errorText(type);
            if (type == etEwoS)
                t = t.arg(name);
            p.OnError(&p, type, t, r, c);
        }
    }

    // Texts of one or two characters, mostly blanks and line breaks between tags, share their
    // storage through 64 slots. A "\n" falls into slot 10, "\r\n" into (13 * 31 + 10) & 63 = 29. A
    // slot holding another text is overwritten. The range must not be empty, as the hash reads two
    // characters unless the length is 1.
    QString textOf(qsizetype a, qsizetype b)
    {
        const qsizetype len = b - a;
        if (len <= 2) {
            const unsigned h = (len == 1 ? s[a] : (s[a] * 31u + s[a + 1])) & 63u;
            QString &slot = shortTexts[h];
            if (!(slot.size() == len && QStringView(slot) == QStringView(s + a, len)))
                slot = QString(reinterpret_cast<const QChar *>(s + a), len);
            return slot;
        }
        return QString(reinterpret_cast<const QChar *>(s + a), len);
    }

    void addText(qsizetype a, qsizetype b)
    {
        if (sink) {
            sink->Text(QStringView(s + a, b - a));
            return;
        }
        auto *node = new TTagNode;
        node->SetNodeType(ntText);
        node->SetCaption(vx::SharedName::fixed(vx::SharedName::ImmortalPCDATA));
        node->SetText(textOf(a, b));
        append(node);
    }

    void addComment(qsizetype a, qsizetype b)
    {
        // The range starts behind "<!", so for "<!-- hi -->" it is "-- hi --" and ends up as "hi".
        // A comment that does not start with dashes gets no caption or text, and a sink receives
        // an empty view for it.
        QStringView t = vx::trimBlanks(QStringView(s + a, b - a));
        const bool dashed = t.startsWith(u"--");
        if (dashed) {
            t = t.mid(2);
            if (t.endsWith(u"--"))
                t.chop(2);
            t = vx::trimBlanks(t);
        }
        if (sink) {
            sink->Comment(dashed ? t : QStringView());
            return;
        }
        auto *node = new TTagNode;
        node->SetNodeType(ntComment);
        if (dashed) {
            node->SetCaption(vx::SharedName::fixed(vx::SharedName::ImmortalBang));
            node->SetText(t.toString());
        }
        append(node);
    }

    void addDeclaration(qsizetype a, qsizetype b)
    {
        // A scan reports no declarations or CDATA sections.
        if (sink)
            return;
        auto *node = new TTagNode;
        QStringView t = vx::trimBlanks(QStringView(s + a, b - a));
        if (t.isEmpty()) {
            node->SetNodeType(ntRoot);
        } else if (t.startsWith(u"[CDATA")) {
            node->SetNodeType(ntCDATA);
            node->SetCaption(vx::SharedName::fixed(vx::SharedName::ImmortalCDATA));
            // For "<![CDATA[x]]>" the range is "[CDATA[x]]". Taking 6 off the front leaves "[x]]",
            // 2 off the end "[x", and the last step drops the bracket, giving "x". The min calls
            // keep a cut-off section from going below length 0.
            t = t.mid(6);
            t.chop(std::min<qsizetype>(2, t.size()));
            t = vx::trimBlanks(t);
            node->SetText(t.mid(std::min<qsizetype>(1, t.size())).toString());
        } else {
            node->SetNodeType(ntDeclaration);
            // Splits at the first space: "DOCTYPE html" becomes caption "!DOCTYPE" and text
            // "html". The "!" belongs to the caption because renderEnter writes just "<" before
            // it.
            const qsizetype blank = t.indexOf(u' ');
            if (blank < 0) {
                node->SetCaption(QLatin1Char('!') + t.toString());
            } else {
                node->SetCaption(QLatin1Char('!') + t.left(blank).toString());
                node->SetText(t.mid(blank + 1).toString());
            }
        }
        append(node);
    }

    // Elements with content are announced when an end tag pops them, so a handler finds their
    // children in place; empty elements are announced at once. An element closed by impliedEnd is
    // not announced. In a scan the node is null and nothing happens.
    void announce(TTagNode *node)
    {
        if (node && p.OnHTMLTag)
            p.OnHTMLTag(&p, node);
    }

    // Each removal from the stack has to go through here, or the open counts and the sink's
    // EndElement calls no longer match the stack. The sink is told first, while the entry still
    // exists.
    void pop()
    {
        if (sink)
            sink->EndElement(stack.back().id);
        --stack.back().name->open;
        stack.pop_back();
    }

    // The caption exactly as the tag-text tokenizer gives its first token.
    QStringView captionOf(QStringView t)
    {
        qsizetype a = 0;
        const qsizetype len = t.size();
        while (a < len && isBlank(t[a].unicode()))
            ++a;
        qsizetype b = a;
        while (b < len) {
            const char16_t c = t[b].unicode();
            if (c == u' ' || c == u'\t' || c == u'\n')
                break;
            if (c == u'\r' || c == u'"' || c == u'\'' || c == u'=') {
                // Rare forms: let the tokenizer decide.
                bool got = false;
                slowName.clear();
                // Only the first token is kept. It is copied into the member slowName because the
                // view returned must outlive this call; the next captionOf call may overwrite it.
                vx::tokenizeTagText(t, tok, [&](const QString &token) {
                    if (!got) {
                        got = true;
                        slowName = token;
                    }
                });
                return slowName;
            }
            ++b;
        }
        return t.mid(a, b - a);
    }

    void beginTag(qsizetype at)
    {
        tagStart = at;
        tagRow = row;
        tagCol = col(at);
        // A "<" as the last character gives 0 here, so nothing is read behind the text and it is
        // taken for a normal tag.
        const char16_t next = at + 1 < n ? s[at + 1] : 0;
        if (next == u'!') {
            seg = at + 2;
            // Only "<!--" with both dashes directly behind the "!" starts a comment. Reading
            // resumes at seg, so that sDecl itself meets the "[" of "<![CDATA[" and goes into its
            // section.
            state = (at + 3 < n && s[at + 2] == u'-' && s[at + 3] == u'-') ? sComment : sDecl;
            i = at + 2;
        } else if (next == u'?') {
            seg = at + 2;
            state = sDecl;
            i = at + 2;
        } else if (next == u'/') {
            seg = at + 2;
            state = sEndTag;
            i = at + 2;
        } else {
            seg = at + 1;
            state = sTag;
            i = at + 1;
        }
    }

    void createElement(qsizetype gt)
    {
        qsizetype segEnd = gt;
        if (segEnd > seg && s[segEnd - 1] == u'/')
            --segEnd;   // the "/" of "<br/>" is not part of the tag text
        const QStringView tagText(s + seg, segEnd - seg);
        if (sink) {
            scanElement(gt, tagText);
            return;
        }

        auto *node = new TTagNode;
        node->SetNodeType(ntElement);
        // Line and Col are those of the closing ">", LineStart and ColStart those of the "<".
        // TagPos is the index of "<" counted from 0, while TagEndPos - 1 is the index right behind
        // ">": for "<b>" at the start of the text they are 0 and 4.
        node->Line = row;
        node->Col = col(gt);
        node->LineStart = tagRow;
        node->ColStart = tagCol;
        node->TagPos = int(tagStart);
        node->TagEndPos = int(gt + 2);
        // The tag text goes into the slot that inner and plain text share, and the flags say which
        // of the two it is. The attributes are not split here; FillParams does it from this text
        // on demand.
        node->textSlot() = tagText.toString();
        node->m_innerInText = true;
        node->m_paramsFromInner = true;
        const SpelledName &sn = names.forCaption(captionOf(tagText));
        node->SetCaption(sn.caption);
        LowerName *ln = sn.lower;
        // Must come before append, because it may change the parent: in "<li>a<li>b" the first li
        // is popped here, so the second becomes its sibling and not its child.
        impliedEnd(ln);
        append(node);
        if (ln->flags & fEmpty) {
            node->TagLength = int(gt - tagStart + 2);
            node->IsEmptyElement = true;
            announce(node);
        } else {
            stack.push_back({node, ln, 0});
            ++ln->open;
        }
        enterContent(ln, gt);
    }

    // createElement of a scan: the same implied ends, reported, no node.
    void scanElement(qsizetype gt, QStringView tagText)
    {
        const SpelledName &sn = names.forCaption(captionOf(tagText));
        LowerName *ln = sn.lower;
        // An implied EndElement reaches the sink before the StartElement that caused it, so the
        // events stay properly nested.
        impliedEnd(ln);
        const int id = nextId++;
        sink->StartElement(id, ln->lower, sn.caption.text(), tagText);
        if (ln->flags & fEmpty) {
            sink->EndElement(id);
        } else {
            stack.push_back({nullptr, ln, id});
            ++ln->open;
        }
        enterContent(ln, gt);
    }

    // A start tag of ln closes an open element of its own name with an
    // optional end, and a block closes an open "p".
    void impliedEnd(LowerName *ln)
    {
        // Only the innermost open element is considered, and at most one is closed. In "<p>a<div>"
        // the p ends, but in "<p><b>a<div>" the top is the b, so the p stays open.
        if (stack.empty())
            return;
        const Open &top = stack.back();
        if (top.name == ln && (ln->flags & fOptEnd))
            pop();
        else if ((top.name->flags & fP) && (ln->flags & fBlock))
            pop();
    }

    void enterContent(LowerName *ln, qsizetype gt)
    {
        // A tag written as "<script/>" has no content to skip, so reading goes on as text. The "/"
        // is looked up in the source because the tag text no longer holds it.
        if ((ln->flags & fRaw) && s[gt - 1] != u'/') {
            rawName = ln;
            state = sRaw;
        } else {
            state = sText;
        }
    }

    void closeTag(qsizetype gt)
    {
        // Position of ">" (from 1) - TagPos + 1.
        const auto lengthFor = [gt](const TTagNode *node) { return int(gt + 2 - node->TagPos); };
        // Provisional: the innermost element gets this end even when the names differ, and a later
        // end tag may overwrite it. This is why titleSpan checks that a recorded end really
        // belongs to a title.
        if (!stack.empty() && stack.back().node)
            stack.back().node->TagLength = lengthFor(stack.back().node);
        const QStringView raw = vx::trimBlanks(QStringView(s + seg, gt - seg));
        char16_t buf[32];
        QString heap;
        QStringView lower;
        // Names of up to 32 characters are lowered on the stack without allocating. The view
        // points into buf or heap, so both must live as long as it is used.
        if (raw.size() <= 32) {
            for (qsizetype k = 0; k < raw.size(); ++k)
                buf[k] = asciiLower(raw[k].unicode());
            lower = QStringView(buf, raw.size());
        } else {
            heap = asciiLowered(raw);
            lower = heap;
        }
        LowerName *ln = names.findLower(lower);
        // An open count above 0 means the name is on the stack, so the loop is sure to reach it.
        // Everything nested deeper is closed on the way: "</div>" after "<div><b>x" pops the b and
        // then the div. An end tag without a partner changes nothing and is at most reported.
        if (ln && ln->open > 0) {
            for (;;) {
                // Copied, because pop destroys the stack entry while its node and name are still
                // needed.
                const Open o = stack.back();
                pop();
                if (o.name == ln && o.node)
                    o.node->TagLength = lengthFor(o.node);   // the element this end tag closes
                announce(o.node);
                if (o.name == ln || stack.empty())
                    break;
            }
        } else if (p.OnSyntaxWarning || p.OnError) {
            error(etEwoS, lower.toString(), row, col(gt));
        }
        state = sText;
    }

    // A "<" in text (or where text rules apply): the text so far becomes a node.
    void textThenTag()
    {
        // Also reached from an unfinished end tag or declaration, where seg lies behind its
        // opening characters: "</b<i>" gives the text "b" and then the tag i.
        if (i > seg)
            addText(seg, i);
        beginTag(i);
    }

    void run()
    {
        // One set per state, in the order of the State enum.
        static const CharSet *const sets[] = {&kTextSet,    &kEndTagSet,      &kEndTagSet,
                                              &kCommentSet, &kDeclSet,        &kDeclCommentSet,
                                              &kSectionSet, &kRawSet};
        const bool reporting = p.OnSyntaxWarning || p.OnError;
        while (i < n) {
            i = scan(s, i, n, *sets[state]);
            if (i >= n)
                return;
            const char16_t c = s[i];
            // Handled before the states, so rows are counted inside tags, comments and scripts
            // too. seg is left alone, and a piece can therefore run over several lines.
            if (c == u'\n') {
                newline();
                continue;
            }
            switch (state) {
            case sText:
                // A stray ">" is reported but stays part of the text, since seg does not move.
                if (c == u'>') {
                    if (reporting)
                        error(etURQ, QString(), row, col(i));
                    ++i;
                } else {
                    textThenTag();
                }
                break;
            case sTag:
                // The unfinished tag is dropped and reading starts over at the new "<": "<a <b>"
                // gives just the element b.
                if (c == u'<') {
                    if (reporting)
                        error(etULQ, QString(), row, col(i));
                    beginTag(i);
                } else {
                    createElement(i);
                    seg = ++i;
                }
                break;
            case sEndTag:
                if (c == u'>') {
                    closeTag(i);
                    seg = ++i;
                } else {
                    textThenTag();
                }
                break;
            case sComment:
            case sDeclComment:
                if (c == u'-') {   // only in a declaration's comment
                    // The first dash of a closing pair switches back to sDecl, which then meets
                    // the second dash.
                    if (i + 1 < n && s[i + 1] == u'-')
                        state = sDecl;
                } else if (vx::trimRightBlanks(QStringView(s + seg, i - seg)).endsWith(u"--")) {
                    addComment(seg, i);
                    state = sText;
                    seg = i + 1;
                }
                ++i;
                break;
            case sDecl:
                if (c == u'-') {
                    // The blank before the dashes is required. Without that test, the second dash
                    // of a pair that has just closed a comment could open the next one.
                    if (i > 0 && isBlank(s[i - 1]) && i + 1 < n && s[i + 1] == u'-')
                        state = sDeclComment;
                    ++i;
                } else if (c == u'[') {
                    // Inside brackets a ">" has no meaning, so a DOCTYPE with nested declarations
                    // or a CDATA section holding tags is not cut short. Only a "]" directly
                    // followed by ">" leads back to sDecl, which then ends the declaration.
                    state = sSection;
                    ++i;
                } else if (c == u'>') {
                    addDeclaration(seg, i);
                    state = sText;
                    seg = ++i;
                } else {
                    textThenTag();
                }
                break;
            case sSection:
                if (i + 1 < n && s[i + 1] == u'>')
                    state = sDecl;
                ++i;
                break;
            case sRaw:
                rawCandidate();
                break;
            }
        }
    }

    // A "<" inside script or style: only the end tag of the open raw element
    // ends it.
    void rawCandidate()
    {
        const QStringView name(rawName->lower);
        const qsizetype len = name.size();
        // The last character compared is at i + 2 + (len - 1), that is i + 1 + len, so this bound
        // keeps the loop inside the text.
        bool match = i + 1 + len < n && s[i + 1] == u'/';
        for (qsizetype k = 0; match && k < len; ++k)
            match = asciiLower(s[i + 2 + k]) == name[k].unicode();
        if (!match) {
            ++i;
            return;
        }
        tagStart = i;
        tagRow = row;
        tagCol = col(i);
        // Set up as beginTag does for an end tag, so closeTag can read the name. The script or
        // style content before it is left out of the tree and not reported to a sink.
        seg = i + 2;
        i += 2;
        state = sEndTag;
    }

    void newline()
    {
        ++row;
        lineStart = ++i;
    }
};

// ---------------------------------------------------------------- TTagNode

void TTagNode::FillParams(QStringList &params) const
{
    // Appends the attributes parsed from the tag text; nodes that did not come from a start tag
    // add nothing.
    if (m_paramsFromInner)
        params += vx::tagParams(InnerHTML());
}

namespace {
const QString &emptyString()
{
    static const QString empty;
    return empty;
}
} // namespace

const QString &TTagNode::InnerHTML() const
{
    // Tag text and plain text share one slot, as a parsed element has only the former and a text
    // node only the latter. When a node gets both, the plain text holds the slot and the tag text
    // moves to extra().spare.
    if (m_innerInText)
        return textSlot();
    return m_innerInSpare ? extra().spare : emptyString();
}

void TTagNode::SetInnerHTML(const QString &value)
{
    // The slot is free for the tag text if it already holds it, or if neither of the two texts is
    // set. Otherwise plain text is in it and must not be overwritten.
    if (m_innerInText || (!m_innerInSpare && textSlot().isEmpty())) {
        textSlot() = value;
        m_innerInText = true;
    } else {
        extra().spare = value;
        m_innerInSpare = true;
    }
}

const QString &TTagNode::Text() const
{
    return m_innerInText ? emptyString() : textSlot();
}

void TTagNode::SetText(const QString &value)
{
    // The tag text has to be moved out before the slot is assigned, or setting the text of an
    // element would lose its attributes.
    if (m_innerInText) {
        extra().spare = std::move(textSlot());
        m_innerInText = false;
        m_innerInSpare = true;
    }
    textSlot() = value;
}

QString TTagNode::ParamValue(QStringView name) const
{
    return vx::paramValue(Params(), name);
}

QString TTagNode::Pedigree() const
{
    std::vector<const THierarchyNode *> path;
    // The path is gathered upwards and written in reverse, so it starts with the root's caption
    // and ends with this node's own.
    for (const THierarchyNode *n = this; n; n = n->Parent())
        path.push_back(n);
    QString out;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        out += u'/';
        out += (*it)->Caption();
    }
    return out;
}

namespace {

void renderEnter(QString &out, const THierarchyNode *n)
{
    switch (n->NodeType()) {
    case ntElement: {
        out += u'<';
        out += n->Caption();
        for (const QString &line : n->Params())
            vx::appendAttribute(out, line);
        out += u'>';
        break;
    }
    // Parsing trimmed the blanks, so a comment read as "hi" is written as "<!-- hi-->".
    case ntComment:
        out += QLatin1String("<!-- ");
        out += n->Text();
        out += QLatin1String("-->");
        break;
    case ntDeclaration:
        out += u'<';
        out += n->Caption();
        out += u' ';
        out += n->Text();
        out += u'>';
        break;
    case ntCDATA:
        out += QLatin1String("<![CDATA[");
        out += n->Text();
        out += QLatin1String("]]>");
        break;
    // Text goes out as stored. The parser keeps it in source form, entities included, so escaping
    // it here would encode it twice.
    default:
        out += n->Text();
    }
}

void renderLeave(QString &out, const THierarchyNode *n)
{
    if (n->NodeType() != ntElement)
        return;
    auto *tag = dynamic_cast<const TTagNode *>(n);
    if (tag && tag->IsEmptyElement) {
        // Without children, the output still ends with the ">" from renderEnter, which is turned
        // into " />". If content followed and ends differently, the output is left as it is.
        if (out.endsWith(u'>')) {
            out.chop(1);
            out += QLatin1String(" />");
        }
    } else {
        out += QLatin1String("</");
        out += n->Caption();
        out += u'>';
    }
}

} // namespace

void TTagNode::renderInto(QString &out, bool self) const
{
    if (self)
        renderEnter(out, this);
    // Walks the tree with a loop instead of recursion, so deeply nested pages cannot exhaust the
    // call stack.
    const THierarchyNode *n = FirstChild();
    while (n) {
        renderEnter(out, n);
        if (n->FirstChild()) {
            n = n->FirstChild();
            continue;
        }
        renderLeave(out, n);
        // Climbs until a node has a next sibling and writes the end tag of each parent it leaves.
        // Reaching this node ends the walk; its own end tag is written below, and only when self
        // is set.
        while (!n->NextSibling()) {
            n = n->Parent();
            if (n == this || !n) {
                n = nullptr;
                break;
            }
            renderLeave(out, n);
        }
        if (n)
            n = n->NextSibling();
    }
    if (self)
        renderLeave(out, this);
}

QString TTagNode::OuterHTML() const
{
    QString out;
    renderInto(out, true);
    return out;
}

QString TTagNode::Render() const
{
    QString out;
    renderInto(out, false);
    return out;
}

QString TTagNode::GetPCData() const
{
    QString out;
    // Starts at the node itself, so a text node returns its own text. GetPCDataLength makes the
    // same walk and has to stay in step with this one.
    for (const THierarchyNode *n = this; n; n = NextInTree(n, this))
        if (n->NodeType() == ntText)
            out += n->Text();
    return out;
}

int TTagNode::GetPCDataLength() const
{
    qsizetype len = 0;
    for (const THierarchyNode *n = this; n; n = NextInTree(n, this))
        if (n->NodeType() == ntText)
            len += n->Text().size();
    return int(len);
}

QString TTagNode::GetPCData2() const
{
    QString out;
    for (const THierarchyNode *n = this; n; n = NextInTree(n, this))
        if (n->NodeType() == ntText)
            vx::appendPCData2(out, n->Text());
    return out;
}

QString TTagNode::InnerText() const
{
    return vx::innerTextOf(GetPCData2());
}

void TTagNode::GetTags(const QString &Tag, TTagNodeList *Items) const
{
    GetTagsByType(Tag, Items, ~0u);
}

void TTagNode::GetTagsByType(const QString &Tag, TTagNodeList *Items, unsigned NodeTypes) const
{
    if (!Items)
        return;
    Items->Clear();
    const bool any = Tag.isEmpty() || Tag == u"*";
    // Each bit stands for the node type of that number: a mask of 5 accepts types 0 and 2. The
    // range test below also keeps the shift within the width of the mask.
    const unsigned mask = NodeTypes & 0xFFu;   // types above 7 never match
    forDescendants(this, [&](THierarchyNode *n) {
        const int t = n->NodeType();
        if (t < 0 || t > 7 || !(mask & (1u << t)))
            return;
        if (any || vx::equalsNoCase(n->Caption(), Tag))
            Items->Add(static_cast<TTagNode *>(n));
    });
}

namespace {

void collectByParam(const TTagNode *root, const QString &Tag, TTagNodeList *Items,
                    const QString &ParamValue, const QString &ParamName, bool anyValue)
{
    if (!Items)
        return;
    Items->Clear();
    const bool any = Tag.isEmpty() || Tag == u"*";
    forDescendants(root, [&](THierarchyNode *n) {
        if (!(any || vx::equalsNoCase(n->Caption(), Tag)))
            return;
        const QString v = vx::paramValue(n->Params(), ParamName);
        // The value is compared without regard to case. With anyValue set, a parameter that is
        // present but empty does not count as a match unless ParamValue is empty too.
        if (vx::equalsNoCase(v, ParamValue) || (anyValue && !v.isEmpty()))
            Items->Add(static_cast<TTagNode *>(n));
    });
}

} // namespace

void TTagNode::GetTagsByParam(const QString &Tag, TTagNodeList *Items, const QString &ParamValue,
                              const QString &ParamName) const
{
    collectByParam(this, Tag, Items, ParamValue, ParamName, false);
}

void TTagNode::SIGetTagsByParam(const QString &Tag, TTagNodeList *Items, const QString &ParamValue,
                                const QString &ParamName) const
{
    // Only this variant treats "*" as any non-empty value; GetTagsByParam looks for a literal
    // asterisk.
    collectByParam(this, Tag, Items, ParamValue, ParamName, ParamValue == u"*");
}

// ---------------------------------------------------------------- TTagNodeList

QString TTagNodeList::Strings(int i) const
{
    TTagNode *n = Items(i);
    return n ? n->Caption() : QString();
}

void TTagNodeList::SetStrings(int i, const QString &value)
{
    if (TTagNode *n = Items(i))
        n->SetCaption(value);
}

int TTagNodeList::Add(TTagNode *Item)
{
    m_items.append(Item);
    return int(m_items.size() - 1);
}

void TTagNodeList::Insert(int Index, TTagNode *Item)
{
    // An index out of range is moved to the nearest end: in a list of 3, -5 inserts at 0 and 99
    // appends.
    m_items.insert(std::clamp<qsizetype>(Index, 0, m_items.size()), Item);
}

void TTagNodeList::Delete(int Index)
{
    // Removes the entry only; the node stays where it is in its tree.
    if (Index >= 0 && Index < m_items.size())
        m_items.removeAt(Index);
}

void TTagNodeList::Sort()
{
    // Stable, so nodes with equal captions keep their document order. The comparison reads both
    // captions, so the list must hold no null entries here.
    std::stable_sort(m_items.begin(), m_items.end(), [](TTagNode *a, TTagNode *b) {
        return a->Caption().compare(b->Caption(), Qt::CaseInsensitive) < 0;
    });
}

int TTagNodeList::GetTagCount(const QString &Tag) const
{
    int count = 0;
    for (TTagNode *n : m_items)
        if (n && vx::equalsNoCase(n->Caption(), Tag))
            ++count;
    return count;
}

TTagNode *TTagNodeList::FindTagByIndex(const QString &Tag, int Index) const
{
    if (Index < 0)
        return nullptr;
    // Index goes down only on a matching caption, because the tests before it end the condition
    // early. With the captions b, i, b, index 1 finds the second b.
    for (TTagNode *n : m_items)
        if (n && vx::equalsNoCase(n->Caption(), Tag) && Index-- == 0)
            return n;
    return nullptr;
}

int TTagNodeList::Occurence(TTagNode *Node) const
{
    // Counts from 0 among equal captions, so for a node in the list the result fits
    // FindTagByIndex: in b, i, b the last b gives 1.
    if (m_items.isEmpty() || !Node)
        return -1;
    int count = 0;
    for (TTagNode *n : m_items) {
        if (n && vx::equalsNoCase(n->Caption(), Node->Caption()))
            ++count;
        if (n == Node)
            break;
    }
    return count - 1;
}

// ---------------------------------------------------------------- THTMLParser

THTMLParser::THTMLParser() : m_tree(std::make_unique<TTagNode>()), m_names(std::make_unique<Names>()) {}

// Defined here because destroying the unique_ptr needs the complete Names type, which exists only
// in this source.
THTMLParser::~THTMLParser() = default;

void THTMLParser::Clear()
{
    m_tree->ClearChildren();
}

namespace {
// Marks a parser busy for one run; a second run started meanwhile (from a
// handler) does nothing.
struct ParsingRun
{
    bool &flag;
    // Must be declared after flag: members are initialized in that order, and this one has to read
    // the old value before the constructor body sets it. Only the run that entered clears the flag
    // again.
    const bool entered = !flag;
    explicit ParsingRun(bool &f) : flag(f) { flag = true; }
    ~ParsingRun()
    {
        if (entered)
            flag = false;
    }
};
} // namespace

void THTMLParser::Parse(const QString &Text)
{
    const ParsingRun busy(m_parsing);
    if (!busy.entered)
        return;
    // Nodes from an earlier parse go with this, so callers must not keep pointers to them.
    Clear();
    m_names->trim();
    // The run reads the text in place; keep it alive even if a handler
    // replaces the caller's string.
    const QString text = Text;
    TParseRun run(*this, text);
    run.run();
}

void THTMLParser::Scan(const QString &Text, THTMLScanSink &Sink)
{
    const ParsingRun busy(m_parsing);
    if (!busy.entered)
        return;
    m_names->trim();
    const QString text = Text;
    TParseRun run(*this, text, &Sink);
    run.run();
    // Elements still open at the end of the text end there.
    while (!run.stack.empty())
        run.pop();
}

TTagNode *THTMLParser::findMeta(const QString &AName) const
{
    for (const THierarchyNode *n = m_tree->FirstChild(); n; n = THierarchyNode::NextInTree(n, m_tree.get())) {
        if (n->NodeType() != ntElement || !vx::equalsNoCase(n->Caption(), u"meta"))
            continue;
        // A meta tag matches by either attribute, whichever of the two the caller has in mind; the
        // first in document order wins.
        if (vx::equalsNoCase(vx::paramValue(n->Params(), u"name"), AName)
            || vx::equalsNoCase(vx::paramValue(n->Params(), u"http-equiv"), AName))
            return static_cast<TTagNode *>(const_cast<THierarchyNode *>(n));
    }
    return nullptr;
}

QString THTMLParser::GetMeta(const QString &AName)
{
    Parse(HTML);
    TTagNode *meta = findMeta(AName);
    return meta ? DecodeEntities(meta->ParamValue(u"content")) : QString();
}

QString THTMLParser::GetTitle()
{
    Parse(HTML);
    TTagNode *title = firstElement(m_tree.get(), u"title");
    return title ? DecodeEntities(title->GetPCData()) : QString();
}

bool THTMLParser::titleSpan(TTagNode *title, int &begin, int &end) const
{
    const qsizetype size = HTML.size();
    // For "<title>Hi</title>" at the start of the text TagPos is 0 and TagLength 18, one more than
    // the real length, so e is 17, right behind the last ">". The last "<" is at 9, and the name
    // between it and the ">" is compared with "title".
    begin = title->TagPos;
    if (title->TagLength > 0) {
        // Trust the recorded end only when it is the title's own end tag; an
        // unclosed title may have been given the end of a later tag.
        const qsizetype e = qsizetype(title->TagPos) + title->TagLength - 1;
        if (e <= size && e > begin && HTML.at(e - 1) == u'>') {
            const qsizetype lt = HTML.lastIndexOf(u'<', e - 1);
            if (lt > begin && lt + 1 < e && HTML.at(lt + 1) == u'/'
                && vx::equalsNoCase(vx::trimBlanks(QStringView(HTML).mid(lt + 2, e - 1 - lt - 2)), u"title")) {
                end = int(e);
                return true;
            }
        }
    }
    // Without its end tag: the start tag and the text right behind it.
    qsizetype e = title->TagEndPos - 1;
    const THierarchyNode *first = title->FirstChild();
    if (first && first->NodeType() == ntText)
        e += first->Text().size();
    // Positions are limited to the current text, and an empty or reversed span is refused, so
    // callers can replace without further tests.
    end = int(std::min(e, size));
    return end > begin;
}

void THTMLParser::SetTitle(const QString &Value)
{
    // The positions used below must belong to the current HTML, so it is parsed first. After the
    // edit the tree is not rebuilt and its positions are out of date.
    Parse(HTML);
    const QString tag = QStringLiteral("<title>%1</title>").arg(EncodeEntities(Value));
    if (TTagNode *title = firstElement(m_tree.get(), u"title")) {
        int b, e;
        if (titleSpan(title, b, e))
            HTML.replace(b, e - b, tag);
        return;
    }
    TTagNode *head = firstElement(m_tree.get(), u"head");
    // Without a title, a new one goes right behind the head start tag; without a head, the text
    // stays as it is.
    if (head && head->TagEndPos > 0 && head->TagEndPos - 1 <= HTML.size())
        HTML.insert(head->TagEndPos - 1, QLatin1Char('\n') + tag);
}

void THTMLParser::SetMeta(const QString &AName, const QString &AValue, bool AHttpEquiv)
{
    Parse(HTML);
    // Both texts are escaped: a quote in them would end the attribute.
    const QString tag = (AHttpEquiv ? QStringLiteral("<meta http-equiv=\"%1\" content=\"%2\" />")
                                    : QStringLiteral("<meta name=\"%1\" content=\"%2\" />"))
                            .arg(EncodeEntities(AName), EncodeEntities(AValue));
    if (TTagNode *meta = findMeta(AName)) {
        // A meta element has no content or end tag, so its start tag is the whole span. It is
        // replaced completely, and other attributes it had are gone.
        const int b = meta->TagPos, e = meta->TagEndPos - 1;
        if (e > b && e <= HTML.size())
            HTML.replace(b, e - b, tag);
        return;
    }
    TTagNode *title = firstElement(m_tree.get(), u"title");
    // A new meta tag goes behind the title. A page without a title gets none.
    if (title && title->TagEndPos > 0) {
        int b, e;
        if (titleSpan(title, b, e))
            HTML.insert(e, QLatin1Char('\n') + tag);
    }
}
