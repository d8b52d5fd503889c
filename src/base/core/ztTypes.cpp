#include "core/ztTypes.h"

const std::array<TTagAttrib, 13> LinkTagAttribs = {{
    {QStringLiteral("A"), QStringLiteral("HREF")},
    {QStringLiteral("APPLET"), QStringLiteral("CODE")},
    {QStringLiteral("AREA"), QStringLiteral("HREF")},
    {QStringLiteral("BODY"), QStringLiteral("BACKGROUND")},
    {QStringLiteral("FRAME"), QStringLiteral("SRC")},
    {QStringLiteral("IFRAME"), QStringLiteral("SRC")},
    {QStringLiteral("INPUT"), QStringLiteral("SRC")},
    {QStringLiteral("LINK"), QStringLiteral("HREF")},
    {QStringLiteral("TABLE"), QStringLiteral("BACKGROUND")},
    {QStringLiteral("TD"), QStringLiteral("BACKGROUND")},
    {QStringLiteral("TH"), QStringLiteral("BACKGROUND")},
    {QStringLiteral("IMG"), QStringLiteral("SRC")},
    {QStringLiteral("SCRIPT"), QStringLiteral("SRC")},
}};

bool TLinkRef::IsNofollow() const
{
    return Attr.toUpper().contains(QLatin1String("NOFOLLOW"));
}

bool TLinkItem::IsNofollow() const
{
    for (int i = 0; i < m_linkRefs->Count(); ++i)
        if (m_linkRefs->Items(i)->IsNofollow())
            return true;
    return false;
}

TLinkItem *TLinkItems::FindByURL(const QString &aURL) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->URL.compare(aURL, Qt::CaseInsensitive) == 0)
            return Items(i);
    return nullptr;
}

TLinkItem *TLinkItems::ForceAdd(const QString &aURL)
{
    if (TLinkItem *item = FindByURL(aURL))
        return item;
    TLinkItem *item = Add();
    item->URL = aURL;
    return item;
}

int TLinkItems::TotalLinks() const
{
    int total = 0;
    for (int i = 0; i < Count(); ++i)
        total += Items(i)->LinkRefs()->Count();
    return total;
}
