#pragma once
// How the URL properties dialog reads and writes a page's sitemap values:
// its priority (none, automatic or one of the eleven steps 0.0 .. 1.0) and
// its last-modified mode (none, the server's date, a fixed date).
enum class TSitemapChoice { None, Auto, Value };

struct TPriorityChoice
{
    TSitemapChoice Choice = TSitemapChoice::Value;
    int Index = 5; // 0 .. 10, the value times ten
};

// 2 and more: automatic; below 0 or between 1 and 2: none; else the step at
// or below the value. Values kept in single precision (0.7 is 0.69999...)
// select their own step.
TPriorityChoice PriorityChoiceOf(double APriority);
// -1, 2 or Index / 10.
double PriorityOf(const TPriorityChoice &AChoice);

// -1: none, 2: a fixed date, anything else: the server's date.
TSitemapChoice LastmodChoiceOf(int ALastmodMode);
// -1, 0 or 2.
int LastmodModeOf(TSitemapChoice AChoice);
