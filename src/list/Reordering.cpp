#include "list/Reordering.h"

#include "platform/NumberText.h"

#include <algorithm>

namespace tarnvell::list {

void Reordering::pressed(bool shiftHeld)
{
    core::WorkingList& list = m_view.workingList();
    const int selected = list.selectedIndex();
    if (selected < 0 || selected >= list.count()) {
        // Nothing under the pointer: the gesture is not one of ours, and the
        // release that ends it must not act on an earlier press.
        m_pressFoundEntry = false;
        return;
    }
    m_pressFoundEntry = true;
    m_state.PreviewOnly = false;
    m_state.PressIndex = selected;
    m_state.PressedName = list.item(selected);
    if (shiftHeld) {
        m_state.PreviewOnly = true;
        m_inspector.ShowPreview(m_state.PressedName);
    }
}

void Reordering::released()
{
    if (!m_pressFoundEntry || m_state.PreviewOnly)
        return;
    core::WorkingList& list = m_view.workingList();
    const int selected = list.selectedIndex();
    if (selected < 0 || selected >= list.count())
        return;
    m_state.ClickIndex = selected;
    m_state.ClickedName = list.item(selected);
    m_state.ClickedPath = m_state.SourceFolder + m_state.ClickedName;

    const FileDetails details = m_inspector.ReadFileDetails(m_state.ClickedPath);

    if (m_state.ClickIndex == m_state.PressIndex) {
        m_inspector.ShowFileInformation(m_state.ClickedName, details);
    } else if (m_state.ClickIndex > m_state.PressIndex) {
        for (int i = m_state.PressIndex; i < m_state.ClickIndex; ++i)
            list.setItem(i, list.item(i + 1));
        list.setItem(m_state.ClickIndex, m_state.PressedName);
    } else {
        m_boxes.ShowMessage("その方向はファイル移動できません。");
    }
}

void Reordering::commandReceived(const std::string& text)
{
    if (text.empty())
        return;
    const int32_t command = platform::StrToInt("0" + text);
    core::WorkingList& list = m_view.workingList();
    // A command for a position that names no entry (the list was emptied or
    // refilled while the information window stayed open) does nothing, so the
    // list's length and the file count never part.
    if (m_state.ClickIndex < 0 || m_state.ClickIndex >= list.count()
        || m_state.ClickIndex >= m_state.FileCount)
        return;
    if (command == 1) {
        list.remove(m_state.ClickIndex);
        m_state.FileCount -= 1;
        m_view.setFirstLine(core::Field::FileCount, platform::IntToStr(m_state.FileCount));
    } else if (command == 2) {
        const std::string name = list.item(m_state.ClickIndex);
        for (int i = m_state.ClickIndex; i <= m_state.FileCount - 2; ++i)
            list.setItem(i, list.item(i + 1));
        list.setItem(m_state.FileCount - 1, name);
    }
}

void Reordering::entryKeyPressed(bool shiftHeld)
{
    pressed(shiftHeld);
    released();
}

void Reordering::moveSelected(int places)
{
    core::WorkingList& list = m_view.workingList();
    const int from = list.selectedIndex();
    const int to = from + places;
    if (from < 0 || places == 0 || to < 0 || to >= list.count())
        return;
    pressed(false);
    list.setSelectedIndex(to);
    released();
    // Refused: the entry stays where it was, and so does the selection.
    if (to < from)
        list.setSelectedIndex(from);
}

void Reordering::commandOnSelected(const std::string& command)
{
    core::WorkingList& list = m_view.workingList();
    const int selected = list.selectedIndex();
    if (selected < 0 || selected >= list.count())
        return;
    m_state.ClickIndex = selected;
    m_state.ClickedName = list.item(selected);
    m_state.ClickedPath = m_state.SourceFolder + m_state.ClickedName;
    commandReceived(command);
    // The keyboard goes on from the entry now at that place.
    if (command == "1" && list.count() > 0)
        list.setSelectedIndex(std::min(selected, list.count() - 1));
}

} // namespace tarnvell::list
