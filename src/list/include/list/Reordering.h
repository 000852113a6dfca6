#pragma once

#include "core/JobState.h"
#include "core/MainView.h"
#include "list/FileInformation.h"
#include "platform/MessageBoxes.h"

#include <string>

namespace tarnvell::list {

// What hand reordering needs of the file information and the preview.
class EntryInspector {
public:
    virtual ~EntryInspector() = default;
    // Throws platform::Error when the file is gone or its date cannot be read.
    virtual FileDetails ReadFileDetails(const std::string& path) = 0;
    virtual void ShowFileInformation(const std::string& name, const FileDetails& details) = 0;
    virtual void ShowPreview(const std::string& name) = 0;
};

// Rearranging the working list by hand: a press and a release on the list
// (information on the same entry, a move further down, a refusal upward,
// a preview only with Shift), and the information window's commands through
// the command channel (exclude, send to the end). Touches no file on disk.
class Reordering {
public:
    Reordering(core::JobState& state, core::MainView& view, EntryInspector& inspector,
               platform::MessageBoxes& boxes)
        : m_state(state), m_view(view), m_inspector(inspector), m_boxes(boxes)
    {
    }

    // A mouse press on an entry of the list; the list's selection already names
    // the entry under the pointer.
    void pressed(bool shiftHeld); // ListBox1MD
    // A press that finds no entry: it does nothing, and the release that ends
    // it must not act on an earlier press.
    void pressFoundNoEntry() { m_pressFoundEntry = false; }
    // The release of that press over the list (a mouse click, never a keyboard
    // selection change). A release that finds no entry does nothing.
    void released(); // ListBox1Click
    // A change of the command channel's text: "1" exclude, "2" send to the end.
    void commandReceived(const std::string& text); // Edit2Change

    // The same gestures from the keyboard, on the selected entry. Enter: a
    // press and a release on it (its details; with Shift its preview only).
    void entryKeyPressed(bool shiftHeld);
    // A drag from the selected entry over `places` entries (negative: upward,
    // refused as a drag upward is); the moved entry stays selected. A move
    // past either end of the list does nothing.
    void moveSelected(int places);
    // One of the information window's commands ("1", "2") on the selected
    // entry, as if its details were shown and the command chosen there.
    void commandOnSelected(const std::string& command);

private:
    core::JobState& m_state;
    core::MainView& m_view;
    EntryInspector& m_inspector;
    platform::MessageBoxes& m_boxes;
    // The last press found an entry; a release without one does nothing.
    bool m_pressFoundEntry = false;
};

} // namespace tarnvell::list
