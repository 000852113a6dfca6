/*
 * Each Execute starts with an empty selection and no captions, runs the show hook, then consumes
 * one queued answer.
 */
#include "doubles/ScriptedOpenFileDialog.h"

namespace tarnvell::platform {

bool ScriptedOpenFileDialog::Execute()
{
    m_files.clear();
    m_buttonTexts.clear();
    ++m_shownCount;
    // Must be set around the hook, since setButtonText ignores captions at other times.
    m_showing = true;
    runOnShow();
    m_showing = false;
    if (m_answers.empty())
        return false;
    std::vector<std::string> answer = std::move(m_answers.front());
    m_answers.pop_front();
    // An empty selection counts as a cancel, and m_files stays empty.
    if (answer.empty())
        return false;
    m_files = std::move(answer);
    return true;
}

void ScriptedOpenFileDialog::setButtonText(DialogButton button, const std::string& text)
{
    // Like the real dialog, captions only take while it is on screen.
    if (m_showing)
        m_buttonTexts[button] = text;
}

std::string ScriptedOpenFileDialog::buttonText(DialogButton button) const
{
    const auto it = m_buttonTexts.find(button);
    return it == m_buttonTexts.end() ? std::string() : it->second;
}

} // namespace tarnvell::platform
