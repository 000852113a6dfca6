/*
 * Builds target names from a name part, a number part and an extension, and keeps the job state
 * and the displayed name in step with the settings controls. The change handlers copy a field into
 * the state and, except for the step, rebuild the name for the start value. The stepped and
 * scrolled handlers set the state and write the matching field, leaving the rest to that field's
 * change handler.
 */
#include "core/Naming.h"

#include "platform/NumberText.h"

#include <algorithm>
#include <charconv>

namespace tarnvell::core {

using platform::IntToStr;
using platform::numberText;

std::string composeTargetName(const JobState& state, bool nameBeforeNumber)
{
    const std::string stem =
        nameBeforeNumber ? state.NamePart + state.NumberPart : state.NumberPart + state.NamePart;
    return stem + "." + state.ExtPart;
}

// Zero-fills and cuts from the left: 42 with 3 digits is cut from "0000000042" to "042", and 1234
// becomes "234". Zero or negative digits give an empty string.
std::string numberPartFor(int32_t number, int32_t digits)
{
    // Built in place: a run makes one for every entry.
    char padded[8 + 11] = {'0', '0', '0', '0', '0', '0', '0', '0'};
    char* const end = std::to_chars(padded + 8, padded + sizeof padded, number).ptr;
    const auto length = static_cast<size_t>(end - padded);
    const size_t kept = std::min(length, static_cast<size_t>(std::max(digits, 0)));
    return std::string(end - kept, kept);
}

std::string targetNameFor(const JobState& state, bool nameBeforeNumber, int32_t number)
{
    const std::string numberPart = numberPartFor(number, state.Digits);
    std::string name;
    name.reserve(state.NamePart.size() + numberPart.size() + 1 + state.ExtPart.size());
    if (nameBeforeNumber)
        name.append(state.NamePart).append(numberPart);
    else
        name.append(numberPart).append(state.NamePart);
    return name.append(".").append(state.ExtPart);
}

int32_t entryNumber(const JobState& state, int32_t index)
{
    // Unsigned arithmetic wraps on overflow, where signed would be undefined. A start of 10 with
    // step 5 gives 25 at index 3, and a negative step counts down.
    const auto steps = static_cast<uint32_t>(index) * static_cast<uint32_t>(state.StepValue);
    return static_cast<int32_t>(static_cast<uint32_t>(state.StartValue) + steps);
}

void Naming::MakeTargetName(int32_t number)
{
    m_state.NumberPart = numberPartFor(number, m_state.Digits);
    showTargetName(m_view.nameBeforeNumber());
}

void Naming::showPlannedName(int32_t number, const std::string& name)
{
    m_state.NumberPart = numberPartFor(number, m_state.Digits);
    m_state.TargetName = name;
    m_view.setFirstLine(Field::TargetName, m_state.TargetName);
}

void Naming::showTargetName(bool nameBeforeNumber)
{
    m_state.TargetName = composeTargetName(m_state, nameBeforeNumber);
    m_view.setFirstLine(Field::TargetName, m_state.TargetName);
}

void Naming::namePartChanged()
{
    m_state.NamePart = m_view.firstLine(Field::NamePart);
    MakeTargetName(m_state.StartValue);
}

void Naming::extensionChanged()
{
    m_state.ExtPart = m_view.firstLine(Field::Extension);
    MakeTargetName(m_state.StartValue);
}

void Naming::digitsChanged()
{
    int32_t digits = numberText(m_view.firstLine(Field::Digits));
    // Only the state is held to 1 to 8; the field keeps what was typed, so "12" counts as 8.
    if (digits < 1)
        digits = 1;
    if (digits > 8)
        digits = 8;
    m_state.Digits = digits;
    MakeTargetName(m_state.StartValue);
}

void Naming::startValueChanged()
{
    m_state.StartValue = numberText(m_view.firstLine(Field::StartValue));
    if (m_state.StartValue < 0) {
        m_state.StartValue = 0;
        // By the window's rule this write runs the field's change handler; that nested call reads
        // 0 and does not write again.
        m_view.setFirstLine(Field::StartValue, "0");
    }
    MakeTargetName(m_state.StartValue);
}

void Naming::stepChanged()
{
    // The displayed name is that of the start value, which the step does not affect, so nothing is
    // rebuilt.
    m_state.StepValue = numberText(m_view.firstLine(Field::Step));
}

void Naming::digitsStepped(int position)
{
    m_state.Digits = static_cast<int16_t>(position);
    m_view.setFirstLine(Field::Digits, IntToStr(m_state.Digits));
}

void Naming::startValueScrolled(int position)
{
    m_state.StartValue = position;
    m_view.setFirstLine(Field::StartValue, IntToStr(position));
}

void Naming::stepScrolled(int position)
{
    m_state.StepValue = position;
    m_view.setFirstLine(Field::Step, IntToStr(position));
}

void Naming::nameFirstChosen(bool selected)
{
    // Acts only for the button being selected, and passes the order in rather than asking the
    // view.
    if (selected)
        showTargetName(true);
}

void Naming::numberFirstChosen(bool selected)
{
    if (selected)
        showTargetName(false);
}

} // namespace tarnvell::core
