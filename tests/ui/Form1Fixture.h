#pragma once

#include "doubles/RecordingHelpViewer.h"
#include "doubles/ScriptedMessageBoxes.h"
#include "doubles/FixedClock.h"
#include "ui/Renname1.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

namespace tarnvell::test {

inline QDateTime localTime(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// The main window as the program creates it, with message boxes answered from a
// script, a help viewer that records, and a clock fixed at 2024/05/06 7:08:09.
class Form1Fixture : public ::testing::Test {
protected:
    Form1Fixture() : clock(localTime(2024, 5, 6, 7, 8, 9))
    {
        platform::setHelpFile("tarnvell.hlp");
        form = std::make_unique<ui::TForm1>(boxes, help, clock);
    }

    core::JobState& state() { return form->state(); }

    platform::ScriptedMessageBoxes boxes;
    platform::RecordingHelpViewer help;
    FixedClock clock;
    std::unique_ptr<ui::TForm1> form;
};

} // namespace tarnvell::test
