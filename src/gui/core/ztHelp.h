#pragma once
// Help topics by number. The main program registers how a topic is shown
// (its help pages in the user's browser); windows only name their topic.
// Without a handler a request does nothing.
#include <functional>

using THelpHandler = std::function<void(int AContext)>;

void SetHelpHandler(THelpHandler AHandler);
void ShowHelpContext(int AContext);
