#pragma once

#include "core/JobState.h"
#include "core/MainView.h"

#include <cstdint>

namespace tarnvell::core {

// The target name rule and the change handlers of the settings controls. Each
// handler copies what its control shows into the job state and, where the
// setting affects the name, rebuilds the name shown in Memo8. A number text
// that does not convert throws platform::ConvertError, leaving the field as it was.
class Naming {
public:
    Naming(JobState& state, MainView& view) : m_state(state), m_view(view) {}

    void MakeTargetName(int32_t number);

    void Memo1Change();
    void Memo2Change();
    void Memo3Change();
    void Memo4Change();
    void Memo7Change();
    void UpDown1Click(int position);
    void ScrollBar1Change(int position);
    void ScrollBar2Change(int position);
    void RadioButton1Click(bool selected);
    void RadioButton2Click(bool selected);

private:
    JobState& m_state;
    MainView& m_view;
};

} // namespace tarnvell::core
