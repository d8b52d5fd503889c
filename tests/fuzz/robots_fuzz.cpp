// robots.txt as the analysis downloads it and the editors open it: any bytes
// parse without a crash, and generating and parsing again settles after one
// round (the second generation equals the third).
#include "FuzzSupport.h"

#include "web/ztRobotsFile.h"

namespace {

QStringList regenerated(const QStringList &ALines, int *ACount = nullptr)
{
    TZTRobotsFile file;
    file.Parse(ALines);
    if (ACount)
        *ACount = file.Count();
    return file.Generate();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vx::fuzz::init();
    const QStringList lines = SplitRobotsLines(DecodeRobotsText(vx::fuzz::bytes(data, size)));
    int parsed = 0, reparsed = 0;
    const QStringList first = regenerated(lines, &parsed);
    const QStringList second = regenerated(first, &reparsed);
    // Every element comes back (the parser makes no exclusion element
    // without records), and no generated line holds a line break.
    FUZZ_CHECK(parsed == reparsed, first.join(QLatin1Char('\n')));
    for (const QString &line : first)
        FUZZ_CHECK(IsValidRobotsFieldText(line), line);
    const QStringList third = regenerated(second);
    FUZZ_CHECK(second == third, second.join(QLatin1Char('\n')) + QStringLiteral("\n----\n") + third.join(QLatin1Char('\n')));
    return 0;
}
