// Pages from any site: any bytes, read as UTF-8 and as single bytes, parse,
// render and rewrite without a crash, a hang or a memory error, and a title
// written into a page that has one reads back.
#include "FuzzSupport.h"

#include "web/HTMLParser.h"
#include "web/htmlmisc.h"

namespace {

bool hasElement(const THTMLParser &p, const QString &name)
{
    TTagNodeList found;
    p.Tree()->GetTags(name, &found);
    return found.Count() > 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = vx::fuzz::bytes(data, size);
    for (const QString &page : {QString::fromUtf8(bytes), QString::fromLatin1(bytes)}) {
        THTMLParser p;
        int events = 0;
        p.OnHTMLTag = [&](THTMLParser *, TTagNode *) { ++events; };
        p.OnError = [&](THTMLParser *, TErrorType, const QString &, int, int) { ++events; };
        p.OnSyntaxWarning = [&](THTMLParser *, const QString &) { ++events; };
        p.Parse(page);
        TTagNodeList all;
        p.Tree()->GetTags(QString(), &all);
        for (TTagNode *n : all)
            n->Params();
        // The path of a node costs its depth: taken for the deepest-placed
        // node only, so nested markup is no false hang.
        if (all.Count() > 0)
            all[all.Count() - 1]->Pedigree();
        p.Tree()->InnerText();

        p.Tree()->OuterHTML();

        p.HTML = page;
        p.GetTitle();
        const bool titled = hasElement(p, QStringLiteral("title"));
        const QString title = QStringLiteral("t \"&'<");
        p.SetTitle(title);
        if (titled)
            FUZZ_CHECK(p.GetTitle() == title, page + "\n----\n" + p.HTML);
        p.SetMeta(QStringLiteral("description"), QStringLiteral("d<\""), false);
        p.GetMeta(QStringLiteral("description"));
        DecodeEntities(page);
    }
    return 0;
}
