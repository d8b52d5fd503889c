// The gumbo twin of parser_bench_ours: same corpus, same figures.
#include "corpus.h"

#include <gumbo.h>

namespace {

long anchors(const GumboNode *root, const std::string *path, FILE *out)
{
    long n = 0;
    std::vector<const GumboNode *> stack{root};
    while (!stack.empty()) {
        const GumboNode *node = stack.back();
        stack.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT)
            continue;
        const GumboElement &el = node->v.element;
        if (el.tag == GUMBO_TAG_A) {
            if (const GumboAttribute *href = gumbo_get_attribute(&el.attributes, "href")) {
                ++n;
                if (out)
                    std::fprintf(out, "%s\t%s\n", path->c_str(), href->value);
            }
        }
        // Children pushed last first, so they come out in document order.
        for (unsigned i = el.children.length; i-- > 0;)
            stack.push_back(static_cast<const GumboNode *>(el.children.data[i]));
    }
    return n;
}

GumboOutput *parse(const std::string &bytes)
{
    return gumbo_parse_with_options(&kGumboDefaultOptions, bytes.data(), bytes.size());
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
        const double t0 = bench::now();
        for (int r = 0; r < args.rounds; ++r) {
            for (const auto &page : pages) {
                GumboOutput *o = parse(page.bytes);
                if (r == 0)
                    count += anchors(o->root, nullptr, nullptr);
                gumbo_destroy_output(&kGumboDefaultOptions, o);
            }
        }
        bench::report("gumbo", args, mb, bench::now() - t0, count, base, bench::statusMB("VmHWM"));
    } else if (args.mode == "memory") {
        std::vector<GumboOutput *> trees;
        const double t0 = bench::now();
        for (const auto &page : pages) {
            GumboOutput *o = parse(page.bytes);
            count += anchors(o->root, nullptr, nullptr);
            trees.push_back(o);
        }
        const double seconds = bench::now() - t0;
        bench::Args one = args;
        one.rounds = 1;
        bench::report("gumbo", one, mb, seconds, count, base, bench::statusMB("VmHWM"));
        for (GumboOutput *o : trees)
            gumbo_destroy_output(&kGumboDefaultOptions, o);
    } else {
        FILE *out = std::fopen(args.out.c_str(), "w");
        for (const auto &page : pages) {
            GumboOutput *o = parse(page.bytes);
            anchors(o->root, &page.path, out);
            gumbo_destroy_output(&kGumboDefaultOptions, o);
        }
        std::fclose(out);
    }
    return 0;
}
