/*
 * Runs a function on another thread's event loop while the caller sleeps until it has run, was
 * dropped or was given up. Waiter and queued call share one heap record, so it outlives a waiter
 * that returns early, and its mutex settles whether the call starts or is abandoned first.
 */
#include "platform/HandOver.h"

#include <chrono>
#include <condition_variable>
#include <memory>

std::mutex &vx::handOverMutex()
{
    static std::mutex m;
    return m;
}

bool vx::callAndWait(QObject *context, const std::function<void()> &fn, const std::function<bool()> &stop)
{
    struct Call
    {
        std::mutex m;
        std::condition_variable cv;
        bool running = false, done = false, abandoned = false, ran = false;
    };
    // Wakes the waiter also when the queued call is dropped unrun (its
    // receiver was deleted).
    struct Guard
    {
        std::shared_ptr<Call> call;
        ~Guard()
        {
            std::lock_guard lock(call->m);
            call->done = true;
            call->cv.notify_all();
        }
    };
    if (!context || (stop && stop()))
        return false;
    auto call = std::make_shared<Call>();
    auto guard = std::make_shared<Guard>();
    guard->call = call;
    std::unique_lock lock(call->m);
    // The guard is moved: a reference left here would keep it alive, and a dropped call would
    // never set done.
    postCall(context, [call, g = std::move(guard), fn] {
        {
            std::lock_guard lock(call->m);
            if (call->abandoned)
                return;
            call->running = true;
        }
        fn();
        std::lock_guard lock(call->m);
        call->ran = true;
    });
    while (!call->done) {
        // Once running is set stop is no longer asked, so whatever fn borrows from the caller's
        // stack stays valid until it ends.
        if (!call->running && stop && stop()) {
            call->abandoned = true;
            return false;
        }
        call->cv.wait_for(lock, std::chrono::milliseconds(10));
    }
    return call->ran;
}
