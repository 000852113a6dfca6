#pragma once

#include <cstdint>
#include <string>

namespace tarnvell::core {

// The user's view of a run or an undo in progress: what it is doing and a way
// to stop it. The window's implementation also keeps the window alive, so it
// may process events in any of these calls.
class RunProgress {
public:
    virtual ~RunProgress() = default;
    virtual void started(bool undo, int32_t total) = 0;
    virtual void entry(int32_t index, const std::string& path) = 0;
    virtual void bytes(int64_t done, int64_t total) = 0;
    virtual bool stopRequested() = 0;
    virtual void ended() = 0;
};

} // namespace tarnvell::core
