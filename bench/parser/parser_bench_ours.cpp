// Speed and memory of our HTML parser over a corpus of real pages. The twin
// program parser_bench_gumbo does the same with gumbo, in its own process.
#include "corpus.h"

#include "web/HTMLParser.h"
#include "web/htmlmisc.h"

#include <QString>

int main(int argc, char **argv)
{
    return bench::drive(
        argc, argv, "ours",
        [](const bench::Page &page) {
            // Bytes as they come from the network: decoding is part of the work.
            auto *parser = new THTMLParser;
            parser->Parse(QString::fromUtf8(page.bytes.data(), qsizetype(page.bytes.size())));
            return parser;
        },
        [](THTMLParser *parser, std::vector<std::string> *hrefs) {
            TTagNodeList list;
            parser->Tree()->GetTags(QStringLiteral("a"), &list);
            long n = 0;
            for (TTagNode *a : list) {
                for (const QString &line : a->Params()) {
                    const qsizetype eq = line.indexOf(u'=');
                    if (!vx::equalsNoCase(eq < 0 ? QStringView(line) : QStringView(line).left(eq), u"href"))
                        continue;
                    ++n;
                    if (hrefs)   // gumbo reports values with their references decoded
                        hrefs->push_back(DecodeEntities(eq < 0 ? QString() : line.mid(eq + 1)).toStdString());
                    break;
                }
            }
            return n;
        },
        [](THTMLParser *parser) { delete parser; });
}
