#pragma once
// The HTML of one analysis item for the reports: description, importance,
// result, value and recommendation, the wiki links, and the item's values on
// the competitor pages. Every text taken from the item or the web (data,
// description, recommendation, URLs) is escaped; the project's keywords are
// highlighted in the result.
#include <QString>

class TsviValueItem;
class TZTProject;

QString GetItemAnalysis(const TsviValueItem *AItem, const TZTProject *AProject);

// The wiki page of an item ("" when the deployment sets no wiki address or
// the wiki has no page for it): with ARecCase 0 the item's description page,
// else the page of that recommendation ("a" for 1).
QString WikiAddress(int AID, int ARecCase, int ALanguage);
