// Shared by the two twin benchmark programs: the corpus in memory, the clock
// and the process's resident-memory figures.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

struct Page
{
    std::string path;   // relative to the corpus folder
    std::string bytes;
};

inline std::vector<Page> loadCorpus(const std::string &dir)
{
    std::vector<Page> pages;
    for (const auto &e : std::filesystem::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file() || e.path().extension() != ".html")
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        pages.push_back({std::filesystem::relative(e.path(), dir).string(), ss.str()});
    }
    std::sort(pages.begin(), pages.end(), [](const Page &a, const Page &b) { return a.path < b.path; });
    return pages;
}

inline double totalMB(const std::vector<Page> &pages)
{
    size_t n = 0;
    for (const Page &p : pages)
        n += p.bytes.size();
    return double(n) / 1e6;
}

// "VmHWM" or "VmRSS" of this process in MB.
inline double statusMB(const char *key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t klen = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, klen, key) == 0 && line.size() > klen && line[klen] == ':')
            return std::atof(line.c_str() + klen + 1) / 1024.0;
    return 0;
}

inline double now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct Args
{
    std::string mode;     // "speed", "memory" or "hrefs"
    std::string corpus;
    std::string out;      // hrefs: output file
    int rounds = 3;
};

inline Args parseArgs(int argc, char **argv)
{
    Args a;
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s speed|memory|hrefs <corpus folder> [rounds|out file]\n", argv[0]);
        std::exit(2);
    }
    a.mode = argv[1];
    a.corpus = argv[2];
    if (argc > 3) {
        if (a.mode == "hrefs")
            a.out = argv[3];
        else
            a.rounds = std::max(1, std::atoi(argv[3]));
    }
    return a;
}

// One line of figures for run.sh to read: key=value pairs.
inline void report(const char *parser, const Args &a, double mb, double seconds, long anchors,
                   double baseMB, double peakMB)
{
    std::printf("parser=%s mode=%s pages_mb=%.2f rounds=%d seconds=%.3f mb_per_s=%.1f "
                "a_with_href=%ld base_rss_mb=%.1f peak_rss_mb=%.1f\n",
                parser, a.mode.c_str(), mb, a.rounds, seconds,
                seconds > 0 ? mb * a.rounds / seconds : 0.0, anchors, baseMB, peakMB);
}

// The three modes, the same for both programs:
//   speed   parse every page `rounds` times, freeing each tree at once;
//   memory  parse every page once and keep every tree;
//   hrefs   write "page<TAB>href" for every A element with an HREF.
// parse(const Page &) -> T*, anchors(T *, std::vector<std::string> *hrefs) -> long,
// destroy(T *).
template <class Parse, class Anchors, class Destroy>
int drive(int argc, char **argv, const char *name, Parse parse, Anchors anchors, Destroy destroy)
{
    Args args = parseArgs(argc, argv);
    const auto pages = loadCorpus(args.corpus);
    const double mb = totalMB(pages);
    const double base = statusMB("VmHWM");
    long count = 0;
    if (args.mode == "speed") {
        const double t0 = now();
        for (int r = 0; r < args.rounds; ++r) {
            for (const auto &page : pages) {
                auto *tree = parse(page);
                if (r == 0)
                    count += anchors(tree, nullptr);
                destroy(tree);
            }
        }
        report(name, args, mb, now() - t0, count, base, statusMB("VmHWM"));
    } else if (args.mode == "memory") {
        std::vector<decltype(parse(pages.front()))> trees;
        const double t0 = now();
        for (const auto &page : pages) {
            trees.push_back(parse(page));
            count += anchors(trees.back(), nullptr);
        }
        args.rounds = 1;
        report(name, args, mb, now() - t0, count, base, statusMB("VmHWM"));
        for (auto *tree : trees)
            destroy(tree);
    } else {
        FILE *out = std::fopen(args.out.c_str(), "w");
        if (!out)
            return 1;
        for (const auto &page : pages) {
            auto *tree = parse(page);
            std::vector<std::string> hrefs;
            anchors(tree, &hrefs);
            for (const auto &h : hrefs)
                std::fprintf(out, "%s\t%s\n", page.path.c_str(), h.c_str());
            destroy(tree);
        }
        std::fclose(out);
    }
    return 0;
}

} // namespace bench
