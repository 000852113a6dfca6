/*
 * Turns a moment in the window's life, the job state and the destination folder display into one
 * of three answers for the execute button: enable, disable or keep. executeChange only decides and
 * touches no control; updateExecuteButton reads the display, asks for the answer and applies it.
 * Keep leaves whatever an earlier moment set, so the button's state depends on the order in which
 * the moments arrive.
 */
#include "core/ExecuteButton.h"

namespace tarnvell::core {

namespace {

bool renamesOrDeletes(const JobState& state)
{
    return state.Mode == ModeRename || state.Mode == ModeDelete;
}

bool copiesOrMoves(const JobState& state)
{
    return state.Mode == ModeCopy || state.Mode == ModeMove;
}

// A false condition gives Keep, not Disable, so moments answered through here can only turn the
// button on.
ExecuteChange enableIf(bool condition)
{
    return condition ? ExecuteChange::Enable : ExecuteChange::Keep;
}

} // namespace

ExecuteChange executeChange(ExecuteMoment moment, const JobState& state, bool destinationShown)
{
    switch (moment) {
    case ExecuteMoment::FilesChosen:
        // This decides the button, whatever the count and folder displays did.
        if (state.FileCount < 1)
            return ExecuteChange::Keep;
        if (renamesOrDeletes(state))
            return ExecuteChange::Enable;
        // Copying three files with no folder displayed gives Disable; the same files in rename
        // mode have already returned Enable above.
        if (copiesOrMoves(state))
            return destinationShown ? ExecuteChange::Enable : ExecuteChange::Disable;
        return ExecuteChange::Keep;
    case ExecuteMoment::FileCountShown:
        if (state.FileCount < 1)
            return ExecuteChange::Keep;
        return enableIf(renamesOrDeletes(state) || destinationShown);
    case ExecuteMoment::SourceFolderShown:
        return ExecuteChange::Enable;
    case ExecuteMoment::DestinationChosen:
        // Goes by the folder in the job state, not by destinationShown.
        return enableIf(!state.DestFolder.empty() && state.FileCount > 0);
    case ExecuteMoment::ModeSwitched:
        // One-sided: a mode switch never enables the button.
        if (copiesOrMoves(state))
            return state.DestFolder.empty() ? ExecuteChange::Disable : ExecuteChange::Keep;
        return state.FileCount < 1 ? ExecuteChange::Disable : ExecuteChange::Keep;
    case ExecuteMoment::RunEnded:
        return ExecuteChange::Disable;
    }
    return ExecuteChange::Keep;
}

void updateExecuteButton(MainView& view, ExecuteMoment moment, const JobState& state)
{
    const bool destinationShown = !view.firstLine(Field::DestFolder).empty();
    switch (executeChange(moment, state, destinationShown)) {
    case ExecuteChange::Enable:
        view.setExecuteEnabled(true);
        break;
    case ExecuteChange::Disable:
        view.setExecuteEnabled(false);
        break;
    case ExecuteChange::Keep:
        break;
    }
}

} // namespace tarnvell::core
