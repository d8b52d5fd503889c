#pragma once
// The crawler reads pages with THTMLParser::Scan and no tree; what it takes
// from a page (tag texts, titles, link texts) must be what the tree of Parse
// holds for the same text. Shared by the scan's tests and its fuzz target.
#include "web/HTMLParser.h"
#include "web/htmlmisc.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vx::test {

// Rebuilds every element from the events: its names, its tag text and the
// text met while it was open, gathered raw and the way the crawler does.
struct Recorder final : THTMLScanSink
{
    struct Element
    {
        QString lower, caption, tagText, pcData, pcData2;
    };
    std::vector<Element> elements;
    std::vector<int> open;
    std::vector<bool> hasChild;   // per open element: "(" written
    QString allText;              // every text, inside an element or not
    QString shape;                // caption("text",child,...) per element
    QString faults;

    void item()
    {
        if (!open.empty()) {
            shape += hasChild.back() ? u"," : u"(";
            hasChild.back() = true;
        } else if (!shape.isEmpty()) {
            shape += u',';
        }
    }

    void StartElement(int id, const QString &lowerName, const QString &caption,
                      QStringView tagText) override
    {
        if (id != int(elements.size()))
            faults += QStringLiteral("id %1 out of order; ").arg(id);
        item();
        shape += caption;
        elements.push_back({lowerName, caption, tagText.toString(), {}, {}});
        open.push_back(id);
        hasChild.push_back(false);
    }

    void EndElement(int id) override
    {
        if (open.empty() || open.back() != id) {
            faults += QStringLiteral("end of %1 not innermost; ").arg(id);
            return;
        }
        if (hasChild.back())
            shape += u')';
        open.pop_back();
        hasChild.pop_back();
    }

    void Text(QStringView text) override
    {
        item();
        shape += u'"' + text.toString() + u'"';
        allText += text;
        for (const int id : open) {
            elements[std::size_t(id)].pcData += text;
            vx::appendPCData2(elements[std::size_t(id)].pcData2, text);
        }
    }
};

inline bool asciiLowerOf(const QString &lower, const QString &caption)
{
    if (lower.size() != caption.size() || !vx::equalsNoCase(lower, caption))
        return false;
    return std::none_of(lower.begin(), lower.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
}

// Scans and parses `html` with one parser, as the crawler and the tree users
// do in turn, and reports the first difference; empty when they agree.
inline QString disagreement(const QString &html, Recorder &rec)
{
    THTMLParser parser;
    parser.Scan(html, rec);
    if (!rec.faults.isEmpty())
        return rec.faults;
    if (!rec.open.empty())
        return QStringLiteral("%1 elements never ended").arg(rec.open.size());
    parser.Parse(html);
    const TTagNode *root = parser.Tree();
    if (root->GetPCData() != rec.allText)
        return QStringLiteral("text of the page differs: [%1] vs [%2]").arg(root->GetPCData(), rec.allText);
    std::size_t k = 0;
    for (const THierarchyNode *n = root->FirstChild(); n; n = THierarchyNode::NextInTree(n, root)) {
        if (n->NodeType() != ntElement)
            continue;
        const auto *node = static_cast<const TTagNode *>(n);
        if (k >= rec.elements.size())
            return QStringLiteral("tree has more elements, from #%1 <%2>").arg(k).arg(node->Caption());
        const Recorder::Element &e = rec.elements[k];
        const QString where = QStringLiteral("element #%1 <%2>: ").arg(k).arg(node->Caption());
        if (e.caption != node->Caption())
            return where + QStringLiteral("caption %1").arg(e.caption);
        if (!asciiLowerOf(e.lower, e.caption))
            return where + QStringLiteral("lower name %1").arg(e.lower);
        if (e.tagText != node->InnerHTML())
            return where + QStringLiteral("tag text [%1] vs [%2]").arg(node->InnerHTML(), e.tagText);
        if (e.pcData != node->GetPCData())
            return where + QStringLiteral("raw text [%1] vs [%2]").arg(node->GetPCData(), e.pcData);
        if (vx::innerTextOf(e.pcData2) != node->InnerText())
            return where + QStringLiteral("inner text [%1] vs [%2]").arg(node->InnerText(), vx::innerTextOf(e.pcData2));
        ++k;
    }
    if (k != rec.elements.size())
        return QStringLiteral("scan has more elements, from #%1 <%2>").arg(k).arg(rec.elements[k].caption);
    return QString();
}

} // namespace vx::test
