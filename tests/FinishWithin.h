#pragma once

// A watchdog for work that might hang (a read blocking on a pipe, a plug-in
// that never finishes loading): the test program ends with a message when the
// work has not finished in time, instead of stalling the whole run.
// Header-only, because the host test links none of the plug-in's code.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace testutil
{
template <typename Work>
void finishWithin (std::chrono::seconds limit, const char* what, Work&& work)
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;

    std::thread watchdog ([&]
    {
        std::unique_lock<std::mutex> lock (mutex);
        if (! finished.wait_for (lock, limit, [&] { return done; }))
        {
            std::fprintf (stderr, "%s did not finish within %d s\n", what, (int) limit.count());
            std::_Exit (1);
        }
    });

    work();
    {
        const std::lock_guard<std::mutex> lock (mutex);
        done = true;
    }
    finished.notify_one();
    watchdog.join();
}
} // namespace testutil
