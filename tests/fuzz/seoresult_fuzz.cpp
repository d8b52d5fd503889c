// A factor's result text as the analyzer's reports show it: whatever the page
// and the keywords hold, the only markup in it is the keyword highlight and
// the line breaks, and a reader of page text sees exactly the page's text
// (highlighted words in the keyword list's spelling).
#include "FuzzSupport.h"

#include "core/ztClasses.h"
#include "pagetools/ztSeoReports.h"
#include "web/htmlmisc.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The result text, then the keyword words, cut at zero bytes.
    const QList<QByteArray> parts = vx::fuzz::split(vx::fuzz::bytes(data, size), 2);
    const QString text = QString::fromUtf8(parts.at(0));
    QStringList keywords;
    for (qsizetype i = 1; i < parts.size(); ++i)
        keywords << QString::fromUtf8(parts.at(i));

    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    TsviValueItem item;
    item.Data = text;
    // 0x736 holds the page's own titles; 0x701 the analyzer's text.
    for (int id : {0x736, 0x701}) {
        item.ID = id;
        const QString html = SeoHighlightedResult(&item, keywords);
        QString bare = html;
        bare.remove(QStringLiteral("<strong>")).remove(QStringLiteral("</strong>"));
        bare.replace(QStringLiteral("<br />"), QStringLiteral("\n"));
        FUZZ_CHECK(!bare.contains(QLatin1Char('<')) && !bare.contains(QLatin1Char('>'))
                       && !bare.contains(QLatin1Char('"')),
                   text + QStringLiteral("\n") + html);
        if (id == 0x736) {
            QString shown = text;
            shown.replace(breaks, QStringLiteral("\n"));
            FUZZ_CHECK(DecodeEntities(bare).toCaseFolded() == shown.toCaseFolded(),
                       text + QStringLiteral("\n") + html);
        }
    }
    return 0;
}
