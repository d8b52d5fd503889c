#pragma once
// robots.dat, the list of known robots that the robots.txt record dialog
// offers: one robot a line, its user-agent token, optionally followed by "#"
// and a description of the robot. The program only reads it.
#include <QList>
#include <QString>

struct TKnownRobot
{
    QString Robot;       // the trimmed text before the first "#" (the whole line without one)
    QString Description; // the trimmed text behind the first "#" (the whole line without one)
};

// The built-in entry "* # All robots" first, then one entry per line of the
// text that holds more than blanks.
QList<TKnownRobot> ParseKnownRobots(const QString &AText);
// The list of the file (read as robots.txt files are); the built-in entry
// alone when the file is missing or cannot be read.
QList<TKnownRobot> LoadKnownRobots(const QString &AFileName);
