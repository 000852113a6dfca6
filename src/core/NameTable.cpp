/*
 * Maps names to int32 values by open addressing with linear probing. The bytes of the names lie
 * end to end in m_names and a slot holds offset and length, so slots can move on growth without
 * touching the text. A slot with tag 0 is empty and ends a probe, which is why the table must keep
 * free slots; insert sees to this by growing before it passes half full.
 */
#include "core/NameTable.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tarnvell::core {

uint64_t NameTable::hashOf(std::string_view name)
{
    // Eight bytes at a time, each step mixed by a multiply: a plan hashes every
    // name of the folder and of the run, and file names are short.
    uint64_t hash = 0x9E3779B97F4A7C15ULL ^ name.size();
    const char* at = name.data();
    size_t left = name.size();
    for (; left >= 8; at += 8, left -= 8) {
        uint64_t word = 0;
        std::memcpy(&word, at, 8);
        hash = (hash ^ word) * 0xBF58476D1CE4E5B9ULL;
        hash ^= hash >> 31;
    }
    if (left > 0) {
        uint64_t word = 0;
        std::memcpy(&word, at, left);
        hash = (hash ^ word) * 0xBF58476D1CE4E5B9ULL;
        hash ^= hash >> 31;
    }
    hash *= 0x94D049BB133111EBULL;
    return hash ^ (hash >> 29);
}

void NameTable::reserve(size_t expected)
{
    // At most half full: probes stay short.
    const size_t wanted = std::bit_ceil(std::max<size_t>(16, expected * 2));
    if (wanted <= m_slots.size())
        return;
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(wanted, Slot{});
    for (const Slot& slot : old) {
        if (slot.tag == 0)
            continue;
        const std::string_view name(m_names.data() + slot.offset, slot.length);
        // Each name is placed anew, as its position depends on the mask, which changes with the
        // slot count.
        m_slots[slotOf(name, hashOf(name))] = slot;
    }
}

void NameTable::clearFor(size_t expected)
{
    const size_t wanted = std::bit_ceil(std::max<size_t>(16, expected * 2));
    // Storage far larger than needed is let go rather than wiped: for 10 names wanted is 32, so a
    // table of more than 128 slots is dropped.
    if (m_slots.size() > 4 * wanted) {
        m_slots = {};
        m_names = {};
    } else {
        std::fill(m_slots.begin(), m_slots.end(), Slot{});
        m_names.clear();
    }
    m_size = 0;
    reserve(expected);
}

void NameTable::grow()
{
    // Passing the slot count as the expected number doubles the table: 16 slots become 32, and an
    // empty table starts at 16.
    reserve(m_slots.size());
}

// The slot that has the name, or the empty slot where it goes.
size_t NameTable::slotOf(std::string_view name, uint64_t hash) const
{
    const size_t mask = m_slots.size() - 1;
    // The low bit is forced on so that a used slot never has tag 0.
    const uint32_t tag = static_cast<uint32_t>(hash >> 32) | 1u;
    for (size_t at = static_cast<size_t>(hash) & mask;; at = (at + 1) & mask) {
        const Slot& slot = m_slots[at];
        if (slot.tag == 0)
            return at;
        if (slot.tag == tag && slot.length == name.size()
            && std::string_view(m_names.data() + slot.offset, slot.length) == name)
            return at;
    }
}

int32_t NameTable::insert(std::string_view name, int32_t value)
{
    // Must come before the slot is looked up, since growing replaces m_slots. The ninth name in 16
    // slots triggers it.
    if (2 * (m_size + 1) > m_slots.size())
        grow();
    const uint64_t hash = hashOf(name);
    Slot& slot = m_slots[slotOf(name, hash)];
    // A name already present keeps its first value, and the caller gets that one back.
    if (slot.tag != 0)
        return slot.value;
    slot.tag = static_cast<uint32_t>(hash >> 32) | 1u;
    slot.offset = static_cast<uint32_t>(m_names.size());
    slot.length = static_cast<uint32_t>(name.size());
    slot.value = value;
    m_names.append(name);
    ++m_size;
    return value;
}

void NameTable::assign(std::string_view name, int32_t value)
{
    if (m_slots.empty())
        return;
    Slot& slot = m_slots[slotOf(name, hashOf(name))];
    if (slot.tag != 0)
        slot.value = value;
}

int32_t NameTable::find(std::string_view name) const
{
    if (m_slots.empty())
        return kAbsent;
    const Slot& slot = m_slots[slotOf(name, hashOf(name))];
    return slot.tag == 0 ? kAbsent : slot.value;
}

} // namespace tarnvell::core
