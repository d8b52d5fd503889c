// robots.dat, the list of known robots, as the user or another program left
// it: any bytes read without a crash; the built-in entry stands first, and
// every entry is one trimmed line, its robot without a "#".
#include "FuzzSupport.h"

#include "sitetools/ztKnownRobots.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = vx::fuzz::bytes(data, size);
    const QList<TKnownRobot> robots = LoadKnownRobots(vx::fuzz::tempFile(input, QStringLiteral("robots.dat")));
    FUZZ_CHECK(!robots.isEmpty() && robots[0].Robot == u"*" && robots[0].Description == u"All robots", QString());
    // No more entries than lines, and the built-in one.
    FUZZ_CHECK(robots.size() <= input.count('\n') + input.count('\r') + 2, QString::number(robots.size()));
    for (const TKnownRobot &r : robots) {
        FUZZ_CHECK(!r.Robot.contains(QLatin1Char('#')), r.Robot);
        for (const QString &text : {r.Robot, r.Description}) {
            FUZZ_CHECK(text == text.trimmed(), text);
            FUZZ_CHECK(!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')), text);
        }
    }
    return 0;
}
