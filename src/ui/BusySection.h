#pragma once

#include <QElapsedTimer>
#include <QObject>

class QWidget;

namespace tarnvell::ui {

// Long work on the window's thread that keeps the windows alive: the work
// calls tick() between small pieces, and at most every few milliseconds the
// events waiting are let through, so the windows repaint. Meanwhile the busy
// cursor shows and clicks and keys meant for the windows are thrown away (a
// question the work asks, or the one window let through, still gets them), so
// nothing the user does during the work is played back after it.
//
// A section engages only once the work has lasted one event interval: short
// work neither sets the cursor nor filters anything. A section that engages
// inside another one lets events through under the outer one's filter.
class BusySection : public QObject {
    Q_OBJECT
public:
    // owner: the window the work belongs to; input for it is never let through,
    // even while it is the modal window.
    explicit BusySection(QWidget* owner);
    ~BusySection() override;

    // The longest time the work keeps events waiting (20 ms).
    void setEventInterval(int milliseconds) { m_intervalMs = milliseconds; }
    // A window whose input goes through while the section is engaged.
    void setLetThrough(QWidget* window) { m_letThrough = window; }

    // The work starts; with engageNow the cursor and the filter are set at once.
    void begin(bool engageNow = false);
    // Events are due to be let through.
    bool due() const;
    // Lets the waiting events through now (engaging first).
    void letEventsThrough();
    // Lets events through when they are due.
    void tick()
    {
        if (m_active && due())
            letEventsThrough();
    }
    // The work is over: input that came since the last tick is thrown away too,
    // then the cursor and the filter go.
    void end();

    // begin() and end() around a scope; nested scopes of one section count.
    class Scope {
    public:
        explicit Scope(BusySection& section) : m_section(section)
        {
            if (m_section.m_depth++ == 0)
                m_section.begin();
        }
        ~Scope()
        {
            if (--m_section.m_depth == 0)
                m_section.end();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        BusySection& m_section;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void engage();

    QWidget* m_owner;
    QWidget* m_letThrough = nullptr;
    QElapsedTimer m_sinceEvents;
    int m_intervalMs = 20;
    int m_depth = 0;
    bool m_active = false;
    bool m_engaged = false;
    // Set when this section installed the filter and the cursor.
    bool m_filtering = false;
};

} // namespace tarnvell::ui
