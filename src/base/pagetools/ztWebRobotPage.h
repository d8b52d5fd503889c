#pragma once
// What the web robot view shows of a page: the robot table, the page's meta
// values, title, body text and links read from the bytes the robot received,
// and the three generated pages (content, keyword cloud, links table). Every
// text taken from the page is HTML-escaped where it enters a generated page.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class TStrings;

// The view's text of a key (its key table with the common one behind it).
using TTextLookup = std::function<QString(const QString &AKey)>;

// "name=value" lines, in the order the robot box lists them; entry 0 (empty
// name and value) stands for the browser's own user agent.
const QStringList &RobotUserAgents();
// The name and the user-agent value of entry AIndex; empty outside the table.
QString RobotName(int AIndex);
QString RobotUserAgent(int AIndex);

struct TRobotLink
{
    QString URL;   // the href combined with the page's address
    QString Text;  // the link's inner text
    QString Rel;   // the rel attribute as written
};

struct TRobotPage
{
    QString Title;
    QString Description;
    QString Keywords;
    QString BodyText;
    QList<TRobotLink> Links;
};

// Reads a page's text (decoded) as the robot received it from AURL.
TRobotPage ReadRobotPage(const QString &AHTML, const QString &AURL);

// The sorted keyword list of the cloud: key the word in lower case, value the
// word as first seen and its count.
struct TCloudWord
{
    QString Word;
    int Count = 0;
};
using TCloudWords = QMap<QString, TCloudWord>;

// Adds the words of AText with AWeight: a new word enters with count 1, a
// word already listed gains AWeight. Words are the pieces between blanks and
// the delimiters ! " ( ) + , - . / : ; ? \ and line breaks, trimmed, of at
// least 3 characters with a letter or digit among them, and not in AStopWords
// (compared ignoring case).
void CountCloudWords(TCloudWords &AWords, const QString &AText, int AWeight, const TStrings *AStopWords);

// The page's words with weight 1 for the body, 2 for the keywords, 3 for the
// description and 5 for the title.
TCloudWords CloudWordsOf(const TRobotPage &APage, const TStrings *AStopWords);

// The page bodies, as lines; headings and hints from AText ("IDS_5",
// "IDS_8", "IDS_11", "IDS_14"; "IDS_20" the density hint with "%s" for the
// value; "IDS_24", "IDS_Text", "IDS_31").
QStringList BuildContentPage(const TRobotPage &APage, const TTextLookup &AText);
QStringList BuildKeywordCloud(const TRobotPage &APage, const TStrings *AStopWords, const TTextLookup &AText);
QStringList BuildLinksTable(const TRobotPage &APage, const TTextLookup &AText);
