#pragma once

#include <cstdint>
#include <functional>

namespace tarnvell::platform {

// Called now and then by long work on the window's thread, between small
// pieces of it, so the window can repaint meanwhile. Empty: nobody waits.
using KeepAlive = std::function<void()>;

// Counts the comparisons of a standard sort and calls keepAlive every so many
// of them: a sort of 100,000 collation keys is millions of comparisons.
class SortTicker {
public:
    explicit SortTicker(const KeepAlive& keepAlive) : m_keepAlive(keepAlive) {}
    SortTicker(const SortTicker&) = delete;
    SortTicker& operator=(const SortTicker&) = delete;

    // The comparison less, counted; the sort's copies of it share this count.
    template <class Less>
    auto counting(Less less)
    {
        return [this, less](const auto& a, const auto& b) {
            if ((++m_count & 0xFFF) == 0 && m_keepAlive)
                m_keepAlive();
            return less(a, b);
        };
    }

private:
    const KeepAlive& m_keepAlive;
    uint32_t m_count = 0;
};

} // namespace tarnvell::platform
