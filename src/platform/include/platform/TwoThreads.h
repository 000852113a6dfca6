#pragma once

#include "platform/KeepAlive.h"

#include <cstddef>
#include <functional>

namespace tarnvell::platform {

// Runs work(i) for every i below count, in batches of `batch` indices that the
// calling thread and one helper thread take in turn, and returns once all are
// done. work runs on both threads at once for different i and writes its answer
// for i to a place of that i's own, so no answer depends on which thread did
// what. keepAlive is called now and then, on the calling thread only. With few
// indices, or when no thread can be started, the calling thread does them all.
// An exception from work on the helper thread is thrown again here, once
// both threads have stopped.
void forEachIndexOnTwoThreads(size_t count, size_t batch,
                              const std::function<void(size_t)>& work,
                              const KeepAlive& keepAlive = {});

// Lets the calling thread, a helper that works in the background, give way to
// the window's thread and to other programs: it runs at a lower priority from
// now on. Does nothing where the system refuses.
void giveWayToTheWindow();

} // namespace tarnvell::platform
