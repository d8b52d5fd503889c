/*
 * Keeps one help callback for the whole program and calls it with a topic number.
 */
#include "core/ztHelp.h"

namespace {
THelpHandler &handler()
{
    static THelpHandler h;
    return h;
}
} // namespace

void SetHelpHandler(THelpHandler AHandler)
{
    handler() = std::move(AHandler);
}

void ShowHelpContext(int AContext)
{
    if (handler())
        handler()(AContext);
}
