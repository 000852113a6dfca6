#pragma once

#include "core/HelpContexts.h"
#include "core/JobState.h"

#include <QPoint>
#include <QSize>

namespace tarnvell::ui {

// The main window's outer size; the centring rule uses it as it is, unscaled.
inline constexpr QSize kForm1OuterSize{803, 589};

// Where the main window goes at start: centred across the screen's width, and
// centred across its height only on screens at least 700 pixels wide (a narrower
// screen gets the window at the top). Divisions truncate toward zero.
QPoint centredPosition(QSize screen, QSize window);

// What each operation mode shows and allows.
struct ModeSettings {
    int32_t mode;
    const char* button3Caption;
    const char* label7;
    const char* windowCaption;
    const char* groupBox4Caption;
    bool destinationEnabled; // Button2 and Memo9
    bool namingEnabled; // RadioGroup1, GroupBox1, GroupBox2, GroupBox3
    int helpContext;
};
// mode 1 to 4.
const ModeSettings& modeSettings(int32_t mode);

// Label8 for a confirmation mode 1 to 3.
const char* confirmLabel(int32_t confirmMode);

// What each item of the time stamp selector sets.
struct StampSettings {
    int32_t stampMode;
    bool givenTimeEnabled; // Memo10 and Memo11
    bool fillWithNow;
    const char* label10;
};
// item 0 to 3.
const StampSettings& stampSettings(int item);

} // namespace tarnvell::ui
