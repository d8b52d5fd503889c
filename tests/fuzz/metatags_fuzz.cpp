// Meta tags read from any page (an imported file or address) and from ".mtg"
// files: any bytes read without a crash; what is written reads back as the
// same tags, and no content ends its attribute; an insert into the page either
// leaves it alone or inserts, and repeated inserts settle at once.
#include "FuzzSupport.h"

#include "pagetools/MetaProj.h"
#include "pagetools/ztHTMLEditorTools.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"

namespace {

// Control characters are written as blanks.
QString written(QString s)
{
    for (QChar &c : s)
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    return s;
}

QString tagsOf(TMetaProj &p)
{
    QString out;
    for (int i = 0; i < p.Count(); ++i) {
        const TMetaTag *t = p.Tags(i);
        if (!t->Content.trimmed().isEmpty() && !t->IsExpires())
            // A tag with a name is written as a name tag.
            out += (t->Name.isEmpty() ? QStringLiteral("equiv ") + written(t->Equiv.toLower())
                                      : written(t->Name.toLower()))
                   + QLatin1Char('|') + written(t->Content) + QLatin1Char('\n');
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An expiry is written at the current time of day: with the clock running,
    // two inserts a second apart differ.
    vx::setFixedNow(QDateTime(QDate(2025, 1, 15), QTime(10, 30, 15)));
    const QByteArray input = vx::fuzz::bytes(data, size);

    // The ".mtg" reader (and any page read as one).
    TMetaProj fromFile;
    try {
        fromFile.LoadFromFile(vx::fuzz::tempFile(input));
    } catch (const vx::Error &) {
        FUZZ_CHECK(false, QStringLiteral("an existing file did not read"));
    }

    // Reading metas from a page; the block reads back as the same tags.
    TMetaProj page;
    page.LoadFromString(DecodeHTMLPage(input));
    const QString block = page.GetContent();
    for (const QString &line : block.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        FUZZ_CHECK(line.startsWith(QLatin1String("<meta ")) && line.endsWith(QLatin1String(" />")), line);
        FUZZ_CHECK(line.count(QLatin1Char('"')) == 4 || line.count(QLatin1Char('"')) == 6, line);
        FUZZ_CHECK(!line.mid(1).contains(QLatin1Char('<')), line);
    }
    TMetaProj back;
    back.LoadFromString(block);
    FUZZ_CHECK(tagsOf(back) == tagsOf(page), tagsOf(back) + QStringLiteral(" / ") + tagsOf(page));

    // Inserting the page's own tags into the page.
    QString text = DecodeEditorBytes(input).Text;
    const QString before = text;
    const int result = page.InsertInHTMLText(text);
    FUZZ_CHECK(result >= 0 && result <= 2, QString::number(result));
    if (result != 0) {
        FUZZ_CHECK(text == before, QString::number(result));
    } else {
        // Broken markup around a removed meta may form new elements once;
        // after that, inserting again changes nothing.
        QString again = text;
        FUZZ_CHECK(page.InsertInHTMLText(again) == 0, QString());
        QString third = again;
        FUZZ_CHECK(page.InsertInHTMLText(third) == 0, QString());
        FUZZ_CHECK(third == again, vx::fuzz::difference(third.toUtf8(), again.toUtf8()));
    }
    return 0;
}
