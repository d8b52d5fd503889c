#pragma once
// The one place where the browser windows reach the shared event-pumping wait and
// the global settings they depend on (time limit, unattended run).
#include <functional>

namespace vx::web {

// Pumps events until pred() holds (true) or timeoutMs passes (false); cancel may
// throw to end the wait and its exception passes through.
bool pumpUntil(const std::function<bool()> &pred, int timeoutMs,
               const std::function<void()> &cancel = {});

// Pumps events for ms milliseconds (a pause that keeps the window responsive).
void pumpFor(int ms, const std::function<void()> &cancel = {});

// Time limit of one browser wait, from the global time-out setting (seconds).
int browserTimeoutMs();

// True during an unattended (scheduled) run: nobody may be waited for.
bool unattendedRun();

// Stand-ins until the shared settings arrive.
void setBrowserTimeoutSeconds(int seconds);
void setUnattendedRun(bool on);

} // namespace vx::web
