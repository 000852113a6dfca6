#pragma once

#include "core/JobState.h"
#include "core/MainView.h"
#include "platform/MessageBoxes.h"
#include "platform/OpenFileDialog.h"

#include <string>

namespace tarnvell::list {

// The first 4 width units of the name, extension included (never half a character).
std::string namePartProposal(const std::string& name);
// The extension without its dot, cut to 10 width units, ASCII letters lowered.
std::string extensionProposal(const std::string& name);

// The file selection: the one way in which files enter the program. It fills
// the working list from the open dialog, sets FileCount and SourceFolder,
// proposes a name part and an extension from the last chosen file, rewrites the
// settings fields so the shown target name follows, decides the execute button
// and warns when the extensions differ.
class FileSelection {
public:
    FileSelection(core::JobState& state, core::MainView& view, platform::OpenFileDialog& dialog,
                  platform::MessageBoxes& boxes)
        : m_state(state), m_view(view), m_dialog(dialog), m_boxes(boxes)
    {
    }

    // A cancelled dialog changes nothing: the previous list, FileCount and the
    // displays stay as they were. Errors of the settings handlers it runs
    // (platform::Error) end it and go to the caller.
    void chooseFiles(); // Button1Click

private:
    core::JobState& m_state;
    core::MainView& m_view;
    platform::OpenFileDialog& m_dialog;
    platform::MessageBoxes& m_boxes;
};

} // namespace tarnvell::list
