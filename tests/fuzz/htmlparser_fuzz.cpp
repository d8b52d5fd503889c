// libFuzzer target: any bytes, read as UTF-8 and as single bytes, must parse,
// render and rewrite without a crash, a hang or a memory error.
#include "web/HTMLParser.h"
#include "web/htmlmisc.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &page : {QString::fromUtf8(bytes), QString::fromLatin1(bytes)}) {
        THTMLParser p;
        int events = 0;
        p.OnHTMLTag = [&](THTMLParser *, TTagNode *) { ++events; };
        p.OnError = [&](THTMLParser *, TErrorType, const QString &, int, int) { ++events; };
        p.OnSyntaxWarning = [&](THTMLParser *, const QString &) { ++events; };
        p.Parse(page);
        TTagNodeList all;
        p.Tree()->GetTags(QString(), &all);
        for (TTagNode *n : all) {
            n->Params();
            n->Pedigree();
        }
        p.Tree()->OuterHTML();
        p.Tree()->InnerText();
        p.HTML = page;
        p.GetTitle();
        p.SetTitle(QStringLiteral("t \"&'<"));
        p.SetMeta(QStringLiteral("description"), QStringLiteral("d"), false);
        p.GetMeta(QStringLiteral("description"));
        DecodeEntities(page);
    }
    return 0;
}
