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
    enum class Type { Dlg, Message, Error, Choice };
    struct Shown {
        Type type;
        std::string text;
        MsgKind kind = MsgKind::Information;
        MsgButtons buttons = MsgButtons::Ok;
        int helpContext = 0;
        std::vector<std::string> choices; // a choice box's buttons
    };

    void answer(MsgResult result) { m_answers.push_back(result); }
    void answers(std::initializer_list<MsgResult> results)
    {
        m_answers.insert(m_answers.end(), results.begin(), results.end());
    }

    // The answer to the next choice box: the index of its button.
    void choose(int index) { m_choices.push_back(index); }

    const std::vector<Shown>& shown() const { return m_shown; }
    std::vector<std::string> texts() const;
    void clear()
    {
        m_shown.clear();
        m_answers.clear();
        m_choices.clear();
    }
    bool allAnswersUsed() const { return m_answers.empty(); }

    MsgResult MessageDlg(const std::string& text, MsgKind kind, MsgButtons buttons,
                         int helpContext) override;
    int MessageChoice(const std::string& text, MsgKind kind,
                      const std::vector<std::string>& buttons, int defaultIndex,
                      int escapeIndex) override;
    void ShowMessage(const std::string& text) override;
    void ShowError(const std::string& text) override;

private:
    std::deque<MsgResult> m_answers;
    std::deque<int> m_choices;
    std::vector<Shown> m_shown;
};

} // namespace tarnvell::platform
