#pragma once

#include "core/JobState.h"
#include "core/MainView.h"
#include "platform/KeepAlive.h"
#include "platform/MessageBoxes.h"

#include <string>
#include <vector>

namespace tarnvell::list {

// Files that reach the program from outside the open dialog: named on the
// command line, or dropped on the list from a file manager. They are held to
// the rules the dialog enforces (existing files, not folders, all in one
// folder) and then selected exactly as a confirmed dialog would select them.
struct GivenFilesCheck {
    std::vector<std::string> files; // full paths, in the given order, no repeats
    std::string problem; // the message for the user; empty when the files are fine
};

// Paths are bytes as the OS names them; relative ones are taken from
// currentFolder (which ends without "/" unless it is the root). keepAlive is
// called as each file is looked at.
GivenFilesCheck checkGivenFiles(const std::vector<std::string>& paths,
                                const std::string& currentFolder,
                                const platform::KeepAlive& keepAlive = {});

// The local paths of a "text/uri-list" (what a file manager's drag carries),
// decoded to the exact bytes of the names. False when an entry is not a local
// file (a web address, a file on another host).
bool localPathsFromUriList(const std::string& uriList, std::vector<std::string>& paths);

// Checks the paths and selects them as the dialog's selection would, with its
// proposals and its warning for mixed extensions. When the check fails the
// user is told why in a warning box and nothing changes: the previous
// selection stays whole, as after a cancelled dialog. True when selected.
bool selectGivenFiles(core::JobState& state, core::MainView& view, platform::MessageBoxes& boxes,
                      const std::vector<std::string>& paths, const std::string& currentFolder);

// The same for a drop from a file manager: the "text/uri-list" it carries. A
// drop of anything that is not a local file is refused with a message.
bool selectDroppedFiles(core::JobState& state, core::MainView& view, platform::MessageBoxes& boxes,
                        const std::string& uriList);

// The program's current folder as bytes ("/" when it cannot be read).
std::string currentFolder();

} // namespace tarnvell::list
