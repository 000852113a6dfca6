#include "core/Naming.h"

#include "platform/NumberText.h"

namespace tarnvell::core {

using platform::IntToStr;
using platform::numberText;

void Naming::MakeTargetName(int32_t number)
{
    const std::string padded = "00000000" + IntToStr(number);
    m_state.NumberPart = padded.substr(padded.size() - static_cast<size_t>(m_state.Digits));
    if (m_view.nameBeforeNumber())
        m_state.TargetName = m_state.NamePart + m_state.NumberPart + "." + m_state.ExtPart;
    else
        m_state.TargetName = m_state.NumberPart + m_state.NamePart + "." + m_state.ExtPart;
    m_view.setFirstLine(Field::Memo8, m_state.TargetName);
}

void Naming::Memo1Change()
{
    m_state.NamePart = m_view.firstLine(Field::Memo1);
    MakeTargetName(m_state.StartValue);
}

void Naming::Memo3Change()
{
    m_state.ExtPart = m_view.firstLine(Field::Memo3);
    MakeTargetName(m_state.StartValue);
}

void Naming::Memo2Change()
{
    int32_t digits = numberText(m_view.firstLine(Field::Memo2));
    if (digits < 1)
        digits = 1;
    if (digits > 8)
        digits = 8;
    m_state.Digits = digits;
    MakeTargetName(m_state.StartValue);
}

void Naming::Memo4Change()
{
    m_state.StartValue = numberText(m_view.firstLine(Field::Memo4));
    if (m_state.StartValue < 0) {
        m_state.StartValue = 0;
        m_view.setFirstLine(Field::Memo4, "0");
    }
    MakeTargetName(m_state.StartValue);
}

void Naming::Memo7Change()
{
    m_state.StepValue = numberText(m_view.firstLine(Field::Memo7));
}

void Naming::UpDown1Click(int position)
{
    m_state.Digits = static_cast<int16_t>(position);
    m_view.setFirstLine(Field::Memo2, IntToStr(m_state.Digits));
}

void Naming::ScrollBar1Change(int position)
{
    m_state.StartValue = position;
    m_view.setFirstLine(Field::Memo4, IntToStr(position));
}

void Naming::ScrollBar2Change(int position)
{
    m_state.StepValue = position;
    m_view.setFirstLine(Field::Memo7, IntToStr(position));
}

void Naming::RadioButton1Click(bool selected)
{
    if (!selected)
        return;
    m_state.TargetName = m_state.NamePart + m_state.NumberPart + "." + m_state.ExtPart;
    m_view.setFirstLine(Field::Memo8, m_state.TargetName);
}

void Naming::RadioButton2Click(bool selected)
{
    if (!selected)
        return;
    m_state.TargetName = m_state.NumberPart + m_state.NamePart + "." + m_state.ExtPart;
    m_view.setFirstLine(Field::Memo8, m_state.TargetName);
}

} // namespace tarnvell::core
