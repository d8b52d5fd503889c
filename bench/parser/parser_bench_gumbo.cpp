// The gumbo twin of parser_bench_ours: same corpus, same figures.
#include "corpus.h"

#include <gumbo.h>

int main(int argc, char **argv)
{
    // drive() owns the loop and the clock; these three functions parse a page, count its links and
    // free its tree. It keeps the pages in memory until the trees are gone, as gumbo's nodes point
    // into the source text.
    return bench::drive(
        argc, argv, "gumbo",
        [](const bench::Page &page) {
            return gumbo_parse_with_options(&kGumboDefaultOptions, page.bytes.data(), page.bytes.size());
        },
        [](GumboOutput *output, std::vector<std::string> *hrefs) {
            long n = 0;
            // An explicit stack instead of recursion, so deeply nested pages cannot exhaust the
            // call stack.
            std::vector<const GumboNode *> stack{output->root};
            while (!stack.empty()) {
                const GumboNode *node = stack.back();
                stack.pop_back();
                // Text and comments have no children to visit; a template element has its own node
                // type and is skipped with its contents.
                if (node->type != GUMBO_NODE_ELEMENT)
                    continue;
                const GumboElement &el = node->v.element;
                if (el.tag == GUMBO_TAG_A) {
                    if (const GumboAttribute *href = gumbo_get_attribute(&el.attributes, "href")) {
                        ++n;
                        if (hrefs)
                            hrefs->push_back(href->value);
                    }
                }
                // Children pushed last first, so they come out in document order.
                for (unsigned i = el.children.length; i-- > 0;)
                    stack.push_back(static_cast<const GumboNode *>(el.children.data[i]));
            }
            return n;
        },
        [](GumboOutput *output) { gumbo_destroy_output(&kGumboDefaultOptions, output); });
}
