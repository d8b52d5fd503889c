#pragma once
// The dispatch tables of the analysis run: the check of each item ID and the
// preparation that runs when the run enters a group. A check plugs in as one
// entry of the table in ztAnalysisChecks.cpp.
#include "platform/Errors.h"

#include <QHash>

#include <functional>

class TAnalysisNode;
class TAnalysisRun;
class TsviValueItem;

// A check rates its item (Value, Data, Recommendation, RecCase, sub-items);
// it may raise, which fails the item only.
using TAnalysisCheck = std::function<void(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem)>;
using TGroupPreparation = std::function<void(TAnalysisRun &ARun, TsviValueItem *AGroup)>;

// Raised by a check whose query failed (a service unreachable, a page not
// recognised): the item ends failed with this text as its data and keeps the
// value it had; a failure is never stored as a result.
class TCheckFailed : public vx::Error
{
public:
    using vx::Error::Error;
};

// Raised for an item whose check is not part of this version: the item ends
// failed with this text as its data, never with a value of its own.
class TCheckNotAvailable : public TCheckFailed
{
public:
    using TCheckFailed::TCheckFailed;
};

// Every dispatched item ID with its check; an empty entry is a check not yet
// part of the program. Tests may replace entries (and put them back).
QHash<int, TAnalysisCheck> &AnalysisChecks();
// The preparation of a group ID (256: the technical crawl; 1536 and 1792:
// the competitor pages, run once per analysis).
QHash<int, TGroupPreparation> &GroupPreparations();

// Runs the check of the item's ID; TCheckNotAvailable for an ID without one.
void RunAnalysisCheck(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem);
