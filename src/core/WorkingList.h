#pragma once

#include <string>

namespace tarnvell::core {

// A list control's entries as the logic sees them: the working list ListBox1 and
// the key list ListBox2. The main window implements it over its list widgets;
// tests use MemoryList.
class WorkingList {
public:
    virtual ~WorkingList() = default;

    virtual int count() const = 0;
    // Throws platform::ListIndexError for a position that names no entry.
    virtual std::string item(int index) const = 0;
    // Replaces the entry in place: it never moves, also while the list is sorted.
    virtual void setItem(int index, const std::string& name) = 0;
    // Appends, or while sorted() inserts at its place in the case-blind locale order.
    virtual void add(const std::string& name) = 0;
    virtual void remove(int index) = 0;
    virtual void clear() = 0;

    // The list's own sorting setting. Switching it on re-sorts the present
    // entries; switching it off keeps their order.
    virtual bool sorted() const = 0;
    virtual void setSorted(bool on) = 0;

    // The selected position, -1 when none.
    virtual int selectedIndex() const = 0;
};

} // namespace tarnvell::core
