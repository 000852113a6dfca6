#pragma once

#include "platform/Clock.h"

#include <QDateTime>

namespace tarnvell::test {

// A clock that stands still unless a test moves it.
class FixedClock : public platform::Clock {
public:
    explicit FixedClock(QDateTime now) : m_now(std::move(now)) {}
    QDateTime now() const override { return m_now; }
    void set(QDateTime now) { m_now = std::move(now); }

private:
    QDateTime m_now;
};

} // namespace tarnvell::test
