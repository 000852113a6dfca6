#pragma once

#include "core/JobState.h"
#include "core/MainView.h"
#include "core/Naming.h"
#include "core/RunObserver.h"
#include "core/RunPlan.h"
#include "platform/Clock.h"
#include "platform/MessageBoxes.h"

#include <string>
#include <vector>

namespace tarnvell::core {

// The execute operation: applies the current Mode to every entry of the working
// list in list order, with the destination check, the confirmations, the time
// stamps and a message for each failure, then resets the list.
class BatchRun {
public:
    BatchRun(JobState& state, MainView& view, Naming& naming, platform::MessageBoxes& boxes,
             const platform::Clock& clock)
        : m_state(state), m_view(view), m_naming(naming), m_boxes(boxes), m_clock(clock)
    {
    }

    // Throws platform::ConvertError when the typed date and time of StampMode 3
    // cannot be read; it is read first, so the run then touches nothing.
    void execute(); // Button3Click
    void CheckDestFolder();
    void StampFile(const std::string& path);

    // Before any file is touched, a run whose plan predicts failures tells the
    // user how many and why, and lets the user go on as specified, go on
    // through temporary names where they help, or go back with nothing done.
    void setNoticeBeforeRun(bool on) { m_noticeBeforeRun = on; }
    // The next run goes through temporary names where they fail fewer, as
    // the plan window offers; the notice then speaks only of what still fails.
    void runThroughTemporariesNext() { m_throughTemporariesNext = true; }
    // The plan the last run was carried out by (empty before any).
    const RunPlan& plan() const { return m_plan; }

    // Told of every step of each run; null for none.
    void setObserver(RunObserver* observer) { m_observer = observer; }

private:
    void resetAfterRun();
    // Makes the run's plan from the folders it reads into folders; false when
    // the user chose to go back.
    bool planAndTell(const std::vector<std::string>& entries, PlanFolders& folders,
                     bool throughTemporariesAsked);

    JobState& m_state;
    MainView& m_view;
    Naming& m_naming;
    platform::MessageBoxes& m_boxes;
    const platform::Clock& m_clock;
    RunObserver* m_observer = nullptr;
    bool m_noticeBeforeRun = false;
    bool m_throughTemporariesNext = false;
    RunPlan m_plan;
};

} // namespace tarnvell::core
