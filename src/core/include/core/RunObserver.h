#pragma once

#include <cstdint>
#include <string>

namespace tarnvell::platform {
class CopyProgress;
}

namespace tarnvell::core {

struct PlannedRun;

// Told of each step of a run as it happens, after the run's questions have
// been answered. The run asks it between entries (and a copy between chunks)
// whether the user has asked to stop.
class RunObserver {
public:
    virtual ~RunObserver() = default;

    // The run's plan, before any file is touched (it lives until runEnded).
    // Returns the run's id in the journal, 0 for none; it names the run's
    // temporaries.
    virtual int64_t runStarted(const PlannedRun& plan) = 0;
    virtual void entryStarted(int32_t index, const std::string& source) = 0;
    // The per-file question was answered No.
    virtual void entrySkipped(int32_t index, const std::string& source) = 0;
    // target is empty for a deletion.
    virtual void entryDone(int32_t index, const std::string& source,
                           const std::string& target) = 0;
    // A move across file systems has its copy in place; its source goes
    // later (entryDone) or stays (entryFailed).
    virtual void entryPlaced(int32_t index, const std::string& source,
                             const std::string& target) = 0;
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
