#pragma once

#include "platform/OpenFileDialog.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace tarnvell::platform {

// The open-file dialog of tests and benchmarks: each Execute takes the next
// queued answer (a selection, or a cancel) without a modal loop, runs the show
// hook first as the real dialog does, and records what it was shown with.
// With nothing queued it answers as a cancel.
class ScriptedOpenFileDialog : public OpenFileDialog {
public:
    void queueSelection(std::vector<std::string> paths) { m_answers.push_back(std::move(paths)); }
    void queueCancel() { m_answers.emplace_back(); }

    bool Execute() override;
    void setButtonText(DialogButton button, const std::string& text) override;

    int shownCount() const { return m_shownCount; }
    // The button captions set while the dialog was shown last; empty when none.
    std::string buttonText(DialogButton button) const;
    bool allAnswersUsed() const { return m_answers.empty(); }

private:
    std::deque<std::vector<std::string>> m_answers;
    std::map<DialogButton, std::string> m_buttonTexts;
    int m_shownCount = 0;
    bool m_showing = false;
};

} // namespace tarnvell::platform
