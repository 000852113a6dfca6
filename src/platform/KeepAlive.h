#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace tarnvell::platform {

// Called now and then by long work on the window's thread, between small
// pieces of it, so the window can repaint meanwhile. Empty: nobody waits.
using KeepAlive = std::function<void()>;

// A comparison for the standard sorts that calls keepAlive every so many
// comparisons: a sort of 100,000 collation keys is millions of them.
template <class Less>
class TickingLess {
public:
    TickingLess(Less less, const KeepAlive& keepAlive)
        : m_less(std::move(less)), m_keepAlive(&keepAlive)
    {
    }

    template <class A, class B>
    bool operator()(const A& a, const B& b)
    {
        if (*m_keepAlive && (++*m_count & 0xFFF) == 0)
            (*m_keepAlive)();
        return m_less(a, b);
    }

private:
    Less m_less;
    const KeepAlive* m_keepAlive;
    // Shared by the copies the sort makes.
    std::shared_ptr<uint32_t> m_count = std::make_shared<uint32_t>(0);
};

} // namespace tarnvell::platform
