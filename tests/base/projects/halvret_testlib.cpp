// A stand-in for the converter library of older project files: a file that
// starts with "OLD" is "converted" into "NEW" and the rest of it; anything
// else fails.
#include <cstdio>
#include <cstring>

extern "C" __attribute__((visibility("default"))) bool ConvertSIT(const char *oldFile, const char *newFile)
{
    std::FILE *in = std::fopen(oldFile, "rb");
    if (!in)
        return false;
    char buffer[4096];
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, in);
    std::fclose(in);
    if (n < 3 || std::memcmp(buffer, "OLD", 3) != 0)
        return false;
    std::FILE *out = std::fopen(newFile, "wb");
    if (!out)
        return false;
    std::fwrite("NEW", 1, 3, out);
    std::fwrite(buffer + 3, 1, n - 3, out);
    return std::fclose(out) == 0;
}
