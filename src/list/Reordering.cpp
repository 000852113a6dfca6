#include "list/Reordering.h"

#include "platform/NumberText.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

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
    if (command == 1)
        exclude(m_state.ClickIndex);
    else if (command == 2)
        sendToEnd(m_state.ClickIndex);
}

// A command for a position that names no entry (the list was emptied or
// refilled while the information window stayed open) does nothing, so the
// list's length and the file count never part.
void Reordering::exclude(int index)
{
    const core::WorkingList& list = m_view.workingList();
    if (index < 0 || index >= list.count() || index >= m_state.FileCount)
        return;
    excludeEntries({index});
}

void Reordering::sendToEnd(int index)
{
    core::WorkingList& list = m_view.workingList();
    if (index < 0 || index >= list.count() || index >= m_state.FileCount)
        return;
    const std::string name = list.item(index);
    for (int i = index; i <= m_state.FileCount - 2; ++i)
        list.setItem(i, list.item(i + 1));
    list.setItem(m_state.FileCount - 1, name);
}

std::vector<int> Reordering::validRows(std::vector<int> rows) const
{
    const int count = std::min(m_view.workingList().count(), m_state.FileCount);
    std::erase_if(rows, [count](int row) { return row < 0 || row >= count; });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void Reordering::excludeEntries(std::vector<int> rows)
{
    rows = validRows(std::move(rows));
    if (rows.empty())
        return;
    core::WorkingList& list = m_view.workingList();
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        list.remove(*row);
    m_state.FileCount -= static_cast<int32_t>(rows.size());
    m_view.setFirstLine(core::Field::FileCount, platform::IntToStr(m_state.FileCount));
}

void Reordering::moveEntries(std::vector<int> rows, int before)
{
    rows = validRows(std::move(rows));
    core::WorkingList& list = m_view.workingList();
    const int count = list.count();
    if (rows.empty() || count != m_state.FileCount)
        return;
    before = std::clamp(before, 0, count);
    std::vector<char> moved(static_cast<size_t>(count), 0);
    for (const int row : rows)
        moved[static_cast<size_t>(row)] = 1;
    // The entries that stay, with the moved ones put in as a block where
    // `before` stood among them.
    std::vector<int> order;
    order.reserve(static_cast<size_t>(count));
    for (int i = 0; i <= count; ++i) {
        if (i == before)
            order.insert(order.end(), rows.begin(), rows.end());
        if (i < count && !moved[static_cast<size_t>(i)])
            order.push_back(i);
    }
    if (!std::is_sorted(order.begin(), order.end()))
        list.permute(order);
}

void Reordering::sendEntriesToEnd(std::vector<int> rows)
{
    moveEntries(std::move(rows), m_view.workingList().count());
}

void Reordering::shiftEntries(std::vector<int> rows, int steps)
{
    rows = validRows(std::move(rows));
    core::WorkingList& list = m_view.workingList();
    const int count = list.count();
    if (rows.empty() || steps == 0 || count != m_state.FileCount)
        return;
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::vector<char> moved(static_cast<size_t>(count), 0);
    for (const int row : rows)
        moved[static_cast<size_t>(row)] = 1;
    // One place at a time: a moved entry trades places with the unmoved
    // neighbour on its way; one that has reached the end, or a moved entry
    // stopped there, stops the ones behind it.
    const int direction = steps > 0 ? 1 : -1;
    for (int step = 0; step < std::abs(steps); ++step) {
        bool any = false;
        const int first = direction > 0 ? count - 2 : 1;
        for (int i = first; i >= 0 && i < count; i -= direction) {
            const auto at = static_cast<size_t>(i);
            const auto next = static_cast<size_t>(i + direction);
            if (moved[at] && !moved[next]) {
                std::swap(order[at], order[next]);
                std::swap(moved[at], moved[next]);
                any = true;
            }
        }
        if (!any)
            break;
    }
    list.permute(order);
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
