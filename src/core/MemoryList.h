#pragma once

#include "core/WorkingList.h"

#include <string>
#include <vector>

namespace tarnvell::core {

// A list control's entries without a widget: the working list of tests and
// benchmarks, and the model the window's list widget mirrors.
class MemoryList : public WorkingList {
public:
    int count() const override { return static_cast<int>(m_items.size()); }
    std::string item(int index) const override;
    void setItem(int index, const std::string& name) override;
    void add(const std::string& name) override;
    void remove(int index) override;
    void clear() override;
    bool sorted() const override { return m_sorted; }
    void setSorted(bool on) override;
    int selectedIndex() const override { return m_selected; }

    void setSelectedIndex(int index) { m_selected = index; }
    const std::vector<std::string>& items() const { return m_items; }

private:
    void checkIndex(int index) const;

    std::vector<std::string> m_items;
    bool m_sorted = false;
    int m_selected = -1;
};

// Where a name goes in a list kept in the case-blind locale order: after every
// entry that sorts before it or equal to it.
size_t sortedInsertPosition(const std::vector<std::string>& items, const std::string& name);

// The entries in the case-blind locale order, equal ones keeping their order.
void sortCaseBlind(std::vector<std::string>& items);

} // namespace tarnvell::core
