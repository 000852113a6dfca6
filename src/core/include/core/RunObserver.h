#pragma once

#include <cstdint>
#include <string>

namespace tarnvell::platform {
class CopyProgress;
}

namespace tarnvell::core {

// Told of each step of a run as it happens, after the run's questions have
// been answered. The run asks it between entries (and a copy between chunks)
// whether the user has asked to stop.
class RunObserver {
public:
    virtual ~RunObserver() = default;

    // stamping: each file done will also have its time stamp set.
    virtual void runStarted(int32_t mode, int32_t count, bool stamping) = 0;
    virtual void entryStarted(int32_t index, const std::string& source) = 0;
    // The per-file question was answered No.
    virtual void entrySkipped(int32_t index, const std::string& source) = 0;
    // target is empty for a deletion.
    virtual void entryDone(int32_t index, const std::string& source, const std::string& target) = 0;
    virtual void entryFailed(int32_t index, const std::string& source, const std::string& target,
                             int error) = 0;
    // A run through temporary names renamed the entry's file to or from its
    // temporary name (entryDone then names the temporary as the source).
    virtual void temporaryStep(int32_t /*index*/, const std::string& /*from*/,
                               const std::string& /*to*/)
    {
    }
    virtual void stampDone(const std::string& path) = 0;
    virtual void stampFailed(const std::string& path, int error) = 0;
    // Before a message box of the run: the user may leave it open for long.
    virtual void pausing() = 0;
    virtual bool stopRequested() = 0;
    // Told of a copy's chunks; may abandon it. Null: no progress for copies.
    virtual platform::CopyProgress* copyProgress() = 0;
    // The run is over: finished, stopped by the user, or ended by an error.
    virtual void runEnded(bool stopped) = 0;
};

} // namespace tarnvell::core
