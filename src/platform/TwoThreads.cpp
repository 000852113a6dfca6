/*
 * Spreads indexed work over the calling thread and at most one helper, both claiming batches from
 * a shared atomic counter until the indices run out or one side fails. The caller keeps invoking
 * keepAlive between its batches and while it waits for the helper. A separate function lowers the
 * calling thread's scheduling priority.
 */
#include "platform/TwoThreads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace tarnvell::platform {

void forEachIndexOnTwoThreads(size_t count, size_t batch,
                              const std::function<void(size_t)>& work,
                              const KeepAlive& keepAlive)
{
    batch = std::max<size_t>(batch, 1);
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    // Takes the next batch and works it; false once none is left.
    const auto takeBatch = [&] {
        // Each claim is a distinct range, so no index is worked twice. With count 10 and batch 4
        // the ranges are 0-3, 4-7 and 8-9; the next claim starts at 12 and ends the loop.
        const size_t first = next.fetch_add(batch);
        if (first >= count || failed)
            return false;
        const size_t end = std::min(first + batch, count);
        for (size_t i = first; i < end; ++i)
            work(i);
        return true;
    };

    std::mutex mutex;
    std::condition_variable helperEnded;
    bool helperDone = true;
    std::exception_ptr helperError;
    std::thread helper;
    if (count > 2 * batch) {
        try {
            // Set before the thread starts, so it cannot overwrite the helper's own true. If no
            // thread can be created, the caller works all batches alone.
            helperDone = false;
            helper = std::thread([&] {
                try {
                    while (takeBatch()) {
                    }
                } catch (...) {
                    failed = true;
                    const std::lock_guard lock(mutex);
                    helperError = std::current_exception();
                }
                {
                    const std::lock_guard lock(mutex);
                    helperDone = true;
                }
                helperEnded.notify_all();
            });
        } catch (const std::system_error&) {
            helperDone = true;
        }
    }

    try {
        while (takeBatch()) {
            if (keepAlive)
                keepAlive();
        }
    } catch (...) {
        // The helper uses this function's locals by reference, and destroying a joinable thread
        // ends the program, so it is joined before the exception leaves.
        failed = true;
        if (helper.joinable())
            helper.join();
        throw;
    }
    std::unique_lock lock(mutex);
    while (!helperDone) {
        if (keepAlive) {
            lock.unlock();
            keepAlive();
            lock.lock();
        }
        // The helper may signal while keepAlive runs unlocked, and that signal is lost; the
        // timeout then lets the loop see helperDone.
        helperEnded.wait_for(lock, std::chrono::milliseconds(10));
    }
    lock.unlock();
    if (helper.joinable())
        helper.join();
    if (helperError)
        std::rethrow_exception(helperError);
}

void giveWayToTheWindow()
{
    // On Linux a thread has a nice value of its own.
    const auto thread = static_cast<id_t>(gettid());
    const int now = getpriority(PRIO_PROCESS, thread);
    // Relative to the present value and capped at 19: 0 becomes 10, and 12 becomes 19.
    setpriority(PRIO_PROCESS, thread, std::min(now + 10, 19));
}

} // namespace tarnvell::platform
