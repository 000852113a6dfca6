#pragma once

#include "core/JobState.h"
#include "core/MainView.h"

namespace tarnvell::core {

// The moments at which the execute button (Button3) is looked at again. The
// button has no single enabling rule: each moment judges the job state in its
// own way, and some only ever enable it or only ever disable it.
enum class ExecuteMoment {
    FilesChosen, // the end of a file selection
    FileCountShown, // the count display changed (Memo6Change)
    SourceFolderShown, // the source folder display changed (Memo5Change)
    DestinationChosen, // the folder window handed over a folder (Edit1Change)
    ModeSwitched, // a mode was picked from the menu
    RunEnded, // a run went through the whole list
};

enum class ExecuteChange { Keep, Enable, Disable };

// What the moment does to the execute button. destinationShown: the destination
// folder display (Memo9) has a first line.
ExecuteChange executeChange(ExecuteMoment moment, const JobState& state, bool destinationShown);

// Applies executeChange to the window's execute button.
void updateExecuteButton(MainView& view, ExecuteMoment moment, const JobState& state);

} // namespace tarnvell::core
