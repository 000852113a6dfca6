/*
 * Every box is appended to one list before its answer is looked up, so the record keeps the order
 * across all four kinds of box. MessageDlg and MessageChoice draw from separate first-in,
 * first-out queues; ShowMessage and ShowError only record and use up no answer.
 */
#include "doubles/ScriptedMessageBoxes.h"

namespace tarnvell::platform {

std::vector<std::string> ScriptedMessageBoxes::texts() const
{
    std::vector<std::string> result;
    result.reserve(m_shown.size());
    for (const Shown& box : m_shown)
        result.push_back(box.text);
    return result;
}

MsgResult ScriptedMessageBoxes::MessageDlg(const std::string& text, MsgKind kind,
                                           MsgButtons buttons, int helpContext)
{
    m_shown.push_back({Type::Dlg, text, kind, buttons, helpContext, {}});
    // Without a queued answer the result follows from the buttons offered.
    if (m_answers.empty())
        return defaultAnswer(buttons);
    const MsgResult result = m_answers.front();
    m_answers.pop_front();
    return result;
}

int ScriptedMessageBoxes::MessageChoice(const std::string& text, MsgKind kind,
                                        const std::vector<std::string>& buttons, int defaultIndex,
                                        int /*escapeIndex*/)
{
    m_shown.push_back({Type::Choice, text, kind, MsgButtons::Ok, 0, buttons});
    if (m_choices.empty())
        return defaultIndex;
    // The queued index is returned as it is, so it must be valid for buttons.
    const int index = m_choices.front();
    m_choices.pop_front();
    return index;
}

void ScriptedMessageBoxes::ShowMessage(const std::string& text)
{
    m_shown.push_back({Type::Message, text, MsgKind::Information, MsgButtons::Ok, 0, {}});
}

void ScriptedMessageBoxes::ShowError(const std::string& text)
{
    m_shown.push_back({Type::Error, text, MsgKind::Warning, MsgButtons::Ok, 0, {}});
}

} // namespace tarnvell::platform
