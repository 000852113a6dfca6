#pragma once

#include "core/JobState.h"
#include "core/MainView.h"

#include <cstdint>
#include <string>

namespace tarnvell::core {

// The target name: name part, number part and extension part of the job state,
// the name part before or after the number.
std::string composeTargetName(const JobState& state, bool nameBeforeNumber);

// The number text of a number: the last Digits characters of eight "0" and
// the number's decimal text.
std::string numberPartFor(int32_t number, int32_t digits);
// The name the target name rule gives a number with the job state's settings:
// what MakeTargetName shows for it, and what the run gives the entry.
std::string targetNameFor(const JobState& state, bool nameBeforeNumber, int32_t number);
// The number entry `index` of a run receives: StartValue plus index steps,
// wrapping as the run's 32-bit running number does.
int32_t entryNumber(const JobState& state, int32_t index);

// The target name rule and what each change of a naming setting does. Each one
// copies what its field shows into the job state and, where the setting affects
// the name, rebuilds the target name shown for the first entry. A number text
// that does not convert throws platform::ConvertError, leaving the field as it was.
class Naming {
public:
    Naming(JobState& state, MainView& view) : m_state(state), m_view(view) {}

    void MakeTargetName(int32_t number);
    // What MakeTargetName shows for the number, the name already made (a run
    // shows the name its plan gives each entry as it reaches it).
    void showPlannedName(int32_t number, const std::string& name);

    void namePartChanged(); // Memo1Change
    void digitsChanged(); // Memo2Change
    void extensionChanged(); // Memo3Change
    void startValueChanged(); // Memo4Change
    void stepChanged(); // Memo7Change
    void digitsStepped(int position); // UpDown1Click
    void startValueScrolled(int position); // ScrollBar1Change
    void stepScrolled(int position); // ScrollBar2Change
    void nameFirstChosen(bool selected); // RadioButton1Click
    void numberFirstChosen(bool selected); // RadioButton2Click

private:
    // TargetName composed anew and shown for the first entry (Memo8).
    void showTargetName(bool nameBeforeNumber);

    JobState& m_state;
    MainView& m_view;
};

} // namespace tarnvell::core
