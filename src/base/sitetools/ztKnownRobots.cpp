/*
 * Turns robot list text into pairs of name and description. Loading and parsing share one path: a
 * missing or unreadable file is parsed as empty text and so still yields the built-in entry.
 */
#include "sitetools/ztKnownRobots.h"

#include "platform/Errors.h"
#include "web/ztRobotsFile.h"

#include <QFileInfo>

namespace {

TKnownRobot robotOf(const QString &ALine)
{
    const qsizetype hash = ALine.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return {ALine.trimmed(), ALine.trimmed()};
    // "Bot # one # two" gives "Bot" and "one # two": only the first mark splits.
    return {ALine.left(hash).trimmed(), ALine.mid(hash + 1).trimmed()};
}

} // namespace

QList<TKnownRobot> ParseKnownRobots(const QString &AText)
{
    QList<TKnownRobot> robots{robotOf(QStringLiteral("* # All robots"))};
    for (const QString &line : SplitRobotsLines(AText))
        if (!line.trimmed().isEmpty())
            robots << robotOf(line);
    return robots;
}

QList<TKnownRobot> LoadKnownRobots(const QString &AFileName)
{
    if (QFileInfo(AFileName).isFile()) {
        try {
            return ParseKnownRobots(ReadRobotsText(AFileName));
        } catch (const vx::Error &) {
            // An unreadable list leaves the built-in entry.
        }
    }
    return ParseKnownRobots(QString());
}
