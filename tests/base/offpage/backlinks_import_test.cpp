// Backlinks from files: the field splitter, the plain-text and CSV imports
// with their duplicates, the file encodings and the webmaster console lines.
#include "offpage/ztBackLinksImport.h"
#include "offpage/ztBackLinksList.h"
#include "web/ztSiteMapTypes.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The table fixes the rules: quotes protect the separator, a doubled quote inside them stands for
// one, and unquoted text splits at blanks too. A separator at the end opens one more empty field,
// so ";" gives two fields, while an empty line gives none.
TEST(BacklinksImport, FieldSplitter)
{
    const struct { const char *Line; QStringList Fields; } cases[] = {
        {"a;b;c", {"a", "b", "c"}},
        {"\"a;b\";c", {"a;b", "c"}},
        {"\"say \"\"hi\"\"\";x", {"say \"hi\"", "x"}},
        {"a;b;", {"a", "b", ""}},
        {"anchor text;x", {"anchor", "text", "x"}},
        {"\"anchor text\";x", {"anchor text", "x"}},
        {"   a ;  b", {"a", "b"}},
        {"", {}},
        {";", {"", ""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitBacklinkFields(QString::fromLatin1(c.Line), QLatin1Char(';'), QLatin1Char('"')), c.Fields)
            << c.Line;
    // With nothing but blanks the given default comes back. Otherwise the first character after
    // the blanks decides, here the comma.
    EXPECT_EQ(BacklinkSplitChar(QStringLiteral("  "), QLatin1Char(';')), QLatin1Char(';'));
    EXPECT_EQ(BacklinkSplitChar(QStringLiteral(" ,x"), QLatin1Char(';')), QLatin1Char(','));
}

// The lines are QString here, as a C string would end at its first NUL. Within quotes the NUL is
// kept as part of the field, and only outside does it separate.
TEST(BacklinksImport, NulCharacterIsAControlCharacterLikeAnyOther)
{
    // A damaged file may hold NUL characters: they end an unquoted field and
    // are passed over like blanks, and the reading goes on to the line's end.
    const struct { QString Line; QStringList Fields; } cases[] = {
        {QStringLiteral("\0"), {}},
        {QStringLiteral("a\0;b"), {"a", "b"}},
        {QStringLiteral("\0a\0\0;\0b\0"), {"a", "b"}},
        {QStringLiteral("a\0b;c"), {"a", "b", "c"}},
        {QStringLiteral("\"x\0y\";z"), {QStringLiteral("x\0y"), "z"}},
    };
    // A failure prints the length, since the text itself holds NUL characters and would be hard to
    // read in the output.
    for (const auto &c : cases)
        EXPECT_EQ(SplitBacklinkFields(c.Line, QLatin1Char(';'), QLatin1Char('"')), c.Fields) << c.Line.size();

    // The index is the column and the value the position of its field in the line. -1 leaves the
    // column out.
    QList<int> mapping(bcColumnCount, -1);
    mapping[bcBacklink] = 0;
    mapping[bcAnchorTexts] = 1;
    TBacklinkImport import({});
    EXPECT_EQ(import.ImportCSV({QStringLiteral("http://a.example/\0;anchor\0")}, false, QLatin1Char(';'),
                               QLatin1Char('"'), mapping),
              1);
    ASSERT_EQ(import.Count(), 1);
    EXPECT_EQ(import.Item(0)->AncorText, QStringLiteral("anchor"));
    // The heading gives no URL, and the NUL ends the field before the comma does, so it does not
    // become part of the address.
    EXPECT_EQ(WebmasterConsoleURLs({QStringLiteral("Links"), QStringLiteral("http://b.example/\0,2013")}),
              QStringList{"http://b.example/"});
}

TEST(BacklinksImport, PlainTextTakesEachNewValidURLOnce)
{
    // The callback tells the import which URLs are known already. It ignores case, so the line in
    // capitals is refused.
    TBacklinkImport import([](const QString &url) { return url.compare("http://known.example/", Qt::CaseInsensitive) == 0; });
    const QStringList lines{"  http://a.example/page \t", "http://a.example/page", "b.example", "",
                            "HTTP://KNOWN.example/", "https://c.example/"};
    // Of six lines two count: the second repeats the trimmed first, "b.example" has no scheme, one
    // is empty and one is known.
    EXPECT_EQ(import.ImportText(lines), 2);
    ASSERT_EQ(import.Count(), 2);
    EXPECT_EQ(import.Item(0)->Loc, QStringLiteral("http://a.example/page"));
    EXPECT_EQ(import.Item(0)->Source, 1);
    EXPECT_EQ(import.Item(0)->Status, tsPending);
    // Going back and importing again adds nothing twice.
    EXPECT_EQ(import.ImportText(lines), 0);
    EXPECT_EQ(import.Count(), 2);
}

TEST(BacklinksImport, CSVMapsFieldsToColumns)
{
    // Under German rules "3,5" is three and a half, which the PageRank check below relies on. The
    // locale is put back at the end, as later tests share the process.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QList<int> mapping(bcColumnCount, -1);
    mapping[bcBacklink] = 0;
    mapping[bcAnchorTexts] = 1;
    mapping[bcPageRank] = 2;
    mapping[bcServerLocation] = 3;
    // The lines have four fields, so position 9 does not exist. The column then stays empty and
    // the line is still imported.
    mapping[bcIPAddress] = 9; // beyond the line's fields
    TBacklinkImport import({});
    const QStringList lines{"url;anchor;pr;country", "http://a.example/;\"two words\";3,5;DE",
                            "http://b.example/;one;keine;FR", "", "not a url;x;1;US"};
    // The heading, the empty line and the invalid URL drop out. "keine" is no number, but that
    // costs the line only its rank, which becomes 0.
    EXPECT_EQ(import.ImportCSV(lines, true, QLatin1Char(';'), QLatin1Char('"'), mapping), 2);
    ASSERT_EQ(import.Count(), 2);
    EXPECT_EQ(import.Item(0)->AncorText, QStringLiteral("two words"));
    EXPECT_DOUBLE_EQ(import.Item(0)->PageRank, 3.5);
    EXPECT_EQ(import.Item(0)->CountryCode, QStringLiteral("DE"));
    EXPECT_TRUE(import.Item(0)->IPAddress.isEmpty());
    EXPECT_DOUBLE_EQ(import.Item(1)->PageRank, 0);
    // Without the header flag the header line is a line like any other.
    TBacklinkImport single({});
    EXPECT_EQ(single.ImportCSV({"http://x.example/;a"}, true, QLatin1Char(';'), QLatin1Char('"'), mapping), 0);
    QLocale::setDefault(QLocale::c());
}

TEST(BacklinksImport, FilesAreReadByTheirEncoding)
{
    QTemporaryDir dir;
    // Each file also ends its first line differently: CR LF, LF, CR and a two-byte LF. The single
    // byte FC is not valid UTF-8, which is how the third is told from the second. The UTF-16 bytes
    // need their length given, as they contain zeros.
    const struct { const char *Name; QByteArray Bytes; QString FirstLine; } cases[] = {
        {"utf8bom.txt", QByteArray("\xEF\xBB\xBFhttp://m\xC3\xBC.example/\r\nx"), QStringLiteral("http://mü.example/")},
        {"utf8.txt", QByteArray("http://m\xC3\xBC.example/\nx"), QStringLiteral("http://mü.example/")},
        {"cp1252.txt", QByteArray("http://m\xFC.example/\rx"), QStringLiteral("http://mü.example/")},
        {"utf16.txt", QByteArray("\xFF\xFEh\0t\0\n\0x\0", 10), QStringLiteral("ht")},
    };
    for (const auto &c : cases) {
        QFile f(dir.filePath(QString::fromLatin1(c.Name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.Bytes);
        // Closed before reading, otherwise the bytes could still sit in the buffer and the loader
        // would find an empty file.
        f.close();
        const QStringList lines = LoadBacklinkFileLines(f.fileName());
        // Exactly two, so CR LF counts as one break and not as two with an empty line between.
        ASSERT_EQ(lines.size(), 2) << c.Name;
        EXPECT_EQ(lines[0], c.FirstLine) << c.Name;
    }
    EXPECT_THROW(LoadBacklinkFileLines(dir.filePath(QStringLiteral("missing.txt"))), std::exception);
}

TEST(BacklinksImport, WebmasterConsoleLinesGiveTheirFirstField)
{
    // The separator may change from line to line, a comma after a quoted field and a semicolon
    // after a bare one. The heading is dropped as it holds no URL.
    const QStringList lines{"Links,Discovered", "\"http://a.example/x\",\"2013-01-01\"", "http://b.example/;2013",
                            "http://c.example/"};
    EXPECT_EQ(WebmasterConsoleURLs(lines),
              (QStringList{"http://a.example/x", "http://b.example/", "http://c.example/"}));
}

} // namespace
