#pragma once
// Waiting on the GUI thread without freezing it.
#include <functional>

namespace vx {

// Runs the event loop in steps of at most 50 ms until done() is true (returns
// true) or timeoutMs has passed (returns false; a negative timeout waits
// without limit). cancelCheck, when given, runs before every step; whatever it
// throws (vx::SilentAbort to stop) ends the wait and passes to the caller.
bool waitUntil(const std::function<bool()> &done, int timeoutMs,
               const std::function<void()> &cancelCheck = {});

// Lets the event loop run for about ms milliseconds (a pause that keeps the
// window alive); cancelCheck as above.
void pumpFor(int ms, const std::function<void()> &cancelCheck = {});

} // namespace vx
