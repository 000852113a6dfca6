#pragma once

namespace tarnvell::core {

// The help pages of the main window's states, as the help file numbers them;
// F1 opens the page of the state the window is in.
enum HelpContext : int {
    HelpAfterStart = 1,
    HelpRename = 2,
    HelpCopy = 3,
    HelpMove = 4,
    HelpDelete = 5,
    HelpTimeStamp = 5, // any choice of the time stamp selector
    HelpSortOrder = 6, // any choice of the sort selector
};

} // namespace tarnvell::core
