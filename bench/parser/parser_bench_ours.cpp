// Speed and memory of our HTML parser over a corpus of real pages. The twin
// program parser_bench_gumbo does the same with gumbo, in its own process.
#include "corpus.h"

#include "web/HTMLParser.h"
#include "web/htmlmisc.h"

#include <QString>

#include <memory>

namespace {

// A elements with an HREF attribute (empty or not), and their values.
long anchors(const TTagNode *tree, std::vector<std::string> *hrefs)
{
    TTagNodeList list;
    tree->GetTags(QStringLiteral("a"), &list);
    long n = 0;
    for (TTagNode *a : list) {
        for (const QString &line : a->Params()) {
            const qsizetype eq = line.indexOf(u'=');
            if (!vx::equalsNoCase(eq < 0 ? QStringView(line) : QStringView(line).left(eq), u"href"))
                continue;
            ++n;
            if (hrefs)
                hrefs->push_back(DecodeEntities(eq < 0 ? QString() : line.mid(eq + 1)).toStdString());
            break;
        }
    }
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    const bench::Args args = bench::parseArgs(argc, argv);
    const auto pages = bench::loadCorpus(args.corpus);
    const double mb = bench::totalMB(pages);
    const double base = bench::statusMB("VmHWM");
    long count = 0;

    if (args.mode == "speed") {
        // Bytes as they come from the network: decoding is part of the work.
        THTMLParser parser;
        double decode = 0;
        const double t0 = bench::now();
        for (int r = 0; r < args.rounds; ++r) {
            for (const auto &page : pages) {
                const double d0 = bench::now();
                const QString text = QString::fromUtf8(page.bytes.data(), qsizetype(page.bytes.size()));
                decode += bench::now() - d0;
                parser.Parse(text);
                if (r == 0)
                    count += anchors(parser.Tree(), nullptr);
            }
        }
        const double seconds = bench::now() - t0;
        bench::report("ours", args, mb, seconds, count, base, bench::statusMB("VmHWM"));
        std::printf("parser=ours mode=speed-parse-only mb_per_s=%.1f decode_seconds=%.3f\n",
                    mb * args.rounds / (seconds - decode), decode);
    } else if (args.mode == "memory") {
        // Every tree kept: what a parsed megabyte costs.
        std::vector<std::unique_ptr<THTMLParser>> trees;
        const double t0 = bench::now();
        for (const auto &page : pages) {
            auto parser = std::make_unique<THTMLParser>();
            parser->Parse(QString::fromUtf8(page.bytes.data(), qsizetype(page.bytes.size())));
            count += anchors(parser->Tree(), nullptr);
            trees.push_back(std::move(parser));
        }
        const double seconds = bench::now() - t0;
        bench::Args one = args;
        one.rounds = 1;
        bench::report("ours", one, mb, seconds, count, base, bench::statusMB("VmHWM"));
    } else {
        FILE *out = std::fopen(args.out.c_str(), "w");
        THTMLParser parser;
        for (const auto &page : pages) {
            parser.Parse(QString::fromUtf8(page.bytes.data(), qsizetype(page.bytes.size())));
            std::vector<std::string> hrefs;
            anchors(parser.Tree(), &hrefs);
            for (const auto &h : hrefs)
                std::fprintf(out, "%s\t%s\n", page.path.c_str(), h.c_str());
        }
        std::fclose(out);
    }
    return 0;
}
