#pragma once
// Errors that reach the event loop (a timer's or a queued call's procedure
// threw) end here instead of unwinding through Qt. vx::SilentAbort is dropped
// without a word; anything else goes to the handler the application installs
// (the gui shows a message box), by default a warning on stderr.
#include <exception>
#include <functional>

namespace vx {

using UnhandledErrorHandler = std::function<void(std::exception_ptr)>;

void setUnhandledErrorHandler(UnhandledErrorHandler handler);
void reportUnhandledError(std::exception_ptr error);

// Runs fn and hands whatever it throws to reportUnhandledError.
void runGuarded(const std::function<void()> &fn);

} // namespace vx
