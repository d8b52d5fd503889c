// What the HTML editor reads of a page the user opens (any site's file): the
// heading, link and image rows, the broken-link rows for a list of broken
// addresses, the inline style and script and the "Metatags" fields. Any
// bytes read without a crash; every row stands on a line of the text;
// broken-link rows name a listed address; the fields read and written back
// unchanged leave the page as it was, and fields written settle at once.
// Input: the page, a NUL, the broken addresses, a NUL, the page's address.
#include "FuzzSupport.h"

#include "pagetools/ztHTMLEditorTools.h"

namespace {

void checkRows(const QList<TToolRow> &ARows, const QString &AText)
{
    const int lines = int(AText.count(QLatin1Char('\n'))) + 1;
    for (const TToolRow &row : ARows)
        FUZZ_CHECK(row.Line >= 1 && row.Line <= lines && row.Col >= 1,
                   QStringLiteral("%1:%2 of %3 lines").arg(row.Line).arg(row.Col).arg(lines));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = vx::fuzz::split(vx::fuzz::bytes(data, size), 3);
    const TEditorText page = DecodeEditorBytes(parts[0]);
    const QString &text = page.Text;

    for (const TEditorTool tool : {etHeadings, etLinks, etImages}) {
        const QList<TToolRow> rows = ExtractTagRows(text, tool);
        checkRows(rows, text);
        if (tool == etHeadings)
            for (const TToolRow &row : rows)
                FUZZ_CHECK(row.First.size() == 2 && row.First[0] == u'H' && row.First[1] >= u'1' && row.First[1] <= u'6',
                           row.First);
    }

    const QString broken = QString::fromUtf8(parts[1]);
    const QList<TToolRow> rows = ListBrokenLinks(text, broken, QString::fromUtf8(parts[2]), page.IsUTF8);
    checkRows(rows, text);
    for (const TToolRow &row : rows) {
        bool listed = false;
        for (const QString &line : broken.split(QLatin1Char('\n')))
            listed = listed || line.trimmed().compare(row.First, Qt::CaseInsensitive) == 0;
        FUZZ_CHECK(listed, row.First);
    }

    for (const QString &tag : {QStringLiteral("style"), QStringLiteral("script")}) {
        int line = 0, col = 0;
        if (LocateInlineElement(text, tag, line, col))
            checkRows({TToolRow{tag, {}, {}, line, col}}, text);
    }

    // Switching to "Metatags" and back without an edit changes nothing.
    const TMetaFields fields = LoadMetaFields(text);
    const QString same = ApplyMetaFields(text, fields);
    FUZZ_CHECK(same == text, vx::fuzz::difference(text.toUtf8(), same.toUtf8()));
    // Fields the user typed: written once, a second switch writes nothing.
    TMetaFields typed;
    typed.Title = QStringLiteral("Fuzzed & \"typed\" title");
    typed.Description = fields.Description + QStringLiteral(" more");
    typed.Keywords = QStringLiteral("fuzz, <keywords>");
    typed.Robots = QStringLiteral("NOINDEX,FOLLOW");
    typed.Delay = fields.Delay + 5;
    typed.URL = QStringLiteral("http://example.com/next.html");
    const QString written = ApplyMetaFields(text, typed);
    const QString again = ApplyMetaFields(written, typed);
    FUZZ_CHECK(again == written, vx::fuzz::difference(written.toUtf8(), again.toUtf8()));
    return 0;
}
