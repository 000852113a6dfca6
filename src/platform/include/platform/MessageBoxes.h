#pragma once

#include <string>
#include <vector>

namespace tarnvell::platform {

enum class MsgKind { Warning, Information, Confirmation };
enum class MsgButtons { Ok, YesNo, NoOk };
enum class MsgResult { Ok, Yes, No };

// Title of a box of the given kind: "警告", "情報", "確認".
std::string messageKindTitle(MsgKind kind);

// Modal message boxes. The program reaches them only through this seam, so tests
// answer them with a script and no modal loop. Texts are byte strings; paths in
// them may hold bytes that are not UTF-8.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;

    // A box of the kind with the buttons; OK is the default button where present,
    // otherwise Yes; Escape answers No where there is a No button.
    virtual MsgResult MessageDlg(const std::string& text, MsgKind kind, MsgButtons buttons,
                                 int helpContext) = 0;
    // A box with buttons of the program's own texts, left to right; returns the
    // index of the one chosen. Enter chooses defaultIndex, Escape escapeIndex.
    virtual int MessageChoice(const std::string& text, MsgKind kind,
                              const std::vector<std::string>& buttons, int defaultIndex,
                              int escapeIndex) = 0;
    // A plain box with OK.
    virtual void ShowMessage(const std::string& text) = 0;
    // The default error box: the error's text and OK.
    virtual void ShowError(const std::string& text) = 0;
};

// The answer a box gives when the user just presses Enter.
MsgResult defaultAnswer(MsgButtons buttons);

} // namespace tarnvell::platform
