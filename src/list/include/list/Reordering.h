#pragma once

#include "core/JobState.h"
#include "core/MainView.h"
#include "list/FileInformation.h"
#include "platform/MessageBoxes.h"

#include <string>
#include <vector>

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

    // The same two commands for the entry at a position, as the information
    // window gives them; a position that names no entry does nothing.
    void exclude(int index);
    void sendToEnd(int index);

    // Rearranging several entries at once, as the thumbnail window does it.
    // Positions that name no entry are left out; the entries keep their
    // order among themselves, and views keep them selected where they land.
    // Excludes the entries from the run, as exclude() does each.
    void excludeEntries(std::vector<int> rows);
    // Takes the entries out and puts them, together, where the entry at
    // `before` stood (at the end for the list's length).
    void moveEntries(std::vector<int> rows, int before);
    // Sends the entries, together, to the end.
    void sendEntriesToEnd(std::vector<int> rows);
    // Moves each entry `steps` places on (back for a negative count), each
    // passing over the entries that are not moved, none past either end.
    void shiftEntries(std::vector<int> rows, int steps);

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
    // The positions that name entries of the run, ascending, each once.
    std::vector<int> validRows(std::vector<int> rows) const;

    core::JobState& m_state;
    core::MainView& m_view;
    EntryInspector& m_inspector;
    platform::MessageBoxes& m_boxes;
    // The last press found an entry; a release without one does nothing.
    bool m_pressFoundEntry = false;
};

} // namespace tarnvell::list
