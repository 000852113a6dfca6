#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnvell::core {

// Names mapped to a number, for the plan's look-ups over a folder of 100,000
// names: the names side by side in one buffer and an open table of slots, so a
// look-up touches one slot and, on a match, one name, instead of a chain of
// separately allocated nodes. A copy is a whole, independent table.
class NameTable {
public:
    static constexpr int32_t kAbsent = INT32_MIN;

    NameTable() = default;
    explicit NameTable(size_t expected) { reserve(expected); }

    void reserve(size_t expected);
    // Empty, with room for expected names; the memory stays unless it is far
    // more than that.
    void clearFor(size_t expected);
    // Adds the name with its value; a name already there keeps its value.
    // Returns the value the name has now.
    int32_t insert(std::string_view name, int32_t value);
    // Replaces the value of a name that is there.
    void assign(std::string_view name, int32_t value);
    // The name's value, or kAbsent.
    int32_t find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != kAbsent; }
    size_t size() const { return m_size; }

private:
    struct Slot {
        uint32_t tag = 0; // 0: empty; else the hash's upper half, never 0
        uint32_t offset = 0; // of the name in m_names
        uint32_t length = 0;
        int32_t value = 0;
    };
    static uint64_t hashOf(std::string_view name);
    size_t slotOf(std::string_view name, uint64_t hash) const;
    void grow();

    std::vector<Slot> m_slots;
    std::string m_names;
    size_t m_size = 0;
};

} // namespace tarnvell::core
