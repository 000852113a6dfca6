#pragma once

#include "platform/MessageBoxes.h"

#include <deque>
#include <string>
#include <vector>

namespace tarnvell::platform {

// Message boxes for tests and benchmarks: records every box and answers from a
// queue. A box with no queued answer gets its default answer (Enter).
class ScriptedMessageBoxes : public MessageBoxes {
public:
    enum class Type { Dlg, Message, Error };
    struct Shown {
        Type type;
        std::string text;
        MsgKind kind = MsgKind::Information;
        MsgButtons buttons = MsgButtons::Ok;
        int helpContext = 0;
    };

    void answer(MsgResult result) { m_answers.push_back(result); }
    void answers(std::initializer_list<MsgResult> results)
    {
        m_answers.insert(m_answers.end(), results.begin(), results.end());
    }

    const std::vector<Shown>& shown() const { return m_shown; }
    std::vector<std::string> texts() const;
    void clear()
    {
        m_shown.clear();
        m_answers.clear();
    }
    bool allAnswersUsed() const { return m_answers.empty(); }

    MsgResult MessageDlg(const std::string& text, MsgKind kind, MsgButtons buttons,
                         int helpContext) override;
    void ShowMessage(const std::string& text) override;
    void ShowError(const std::string& text) override;

private:
    std::deque<MsgResult> m_answers;
    std::vector<Shown> m_shown;
};

} // namespace tarnvell::platform
