#pragma once
// The page-speed checks: the page-speed web API rates the project's home
// page for desktop (2148) and mobile (2248) browsers; every rule of its
// reply becomes a sub-item with the rule's name, result, value and advice.
// The API's address and key are settings; the key never appears in a text.
#include "analysis/ztChecksCommon.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class TAnalysisNode;
class TAnalysisRun;
class TsviValueItem;

// "mobile" (0) or "desktop" (1).
QString PageSpeedStrategy(int AStrategy);
// The request's locale for the interface language: 2 "de", 3 "fr", 4 "es",
// else "en".
QString PageSpeedLocale(int ALanguage);
// The request: the API's address, its path and the query with the project's
// address and the key percent-encoded.
QString PageSpeedRequest(const QString &AAPIAddress, const QString &AProjectURL, int AStrategy,
                         const QString &AKey, int ALanguage);

// A rule's value from its impact: 100 - impact to the nearest integer.
int PageSpeedValue(double AImpact);
// A format text with the arguments of a reply put in: "{{key}}" by the
// value (without regard to case); a HYPERLINK argument removes the link
// markers and gives its target in ALink.
QString PageSpeedText(const QString &AFormat, const QJsonArray &AArgs, QString &ALink);

// The member names of the object at the dotted path (as "a.b") in the JSON
// text, in the order the text holds them; empty when there is none.
QStringList JsonMemberOrder(const QByteArray &AJson, const QString &APath);

// The last reply the check read (desktop or mobile, whichever ran last).
QJsonObject LastPageSpeedReply();

// Whether the element is one of the page-speed checks, 2148 (desktop) or
// 2248 (mobile); their sub-items are the service's rules.
bool IsPageSpeedElement(int AID);

// The check of items 2148 (desktop) and 2248 (mobile).
void CheckPageSpeed(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem);
