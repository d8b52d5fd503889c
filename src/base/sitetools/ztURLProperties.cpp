/*
 * Translates an item's stored priority and lastmod mode into a choice of none, automatic or fixed
 * value, and back.
 */
#include "sitetools/ztURLProperties.h"

#include <cmath>

TPriorityChoice PriorityChoiceOf(double APriority)
{
    // Index 5, the 0.5 step, is preset when no fixed value applies.
    if (APriority >= 2)
        return {TSitemapChoice::Auto, 5};
    if (APriority < 0 || APriority > 1 + 1e-6)
        return {TSitemapChoice::None, 5};
    // A little tolerance: a step written as a float reads back a hair below it.
    const int index = int(std::floor(APriority * 10 + 1e-4));
    // 0.69999998 gives 7 and 0.75 also gives 7, so values between steps round down.
    return {TSitemapChoice::Value, index < 0 ? 0 : index > 10 ? 10 : index};
}

double PriorityOf(const TPriorityChoice &AChoice)
{
    switch (AChoice.Choice) {
    case TSitemapChoice::None: return -1;
    case TSitemapChoice::Auto: return 2;
    case TSitemapChoice::Value: break;
    }
    return AChoice.Index / 10.0;
}

TSitemapChoice LastmodChoiceOf(int ALastmodMode)
{
    if (ALastmodMode < 0)
        return TSitemapChoice::None;
    // Mode 1 also reads as automatic, and LastmodModeOf turns it into 0.
    return ALastmodMode == 2 ? TSitemapChoice::Value : TSitemapChoice::Auto;
}

int LastmodModeOf(TSitemapChoice AChoice)
{
    switch (AChoice) {
    case TSitemapChoice::None: return -1;
    case TSitemapChoice::Auto: return 0;
    case TSitemapChoice::Value: break;
    }
    return 2;
}
