#pragma once

#include "platform/MessageBoxes.h"

#include <QString>

class QWidget;

namespace tarnvell::platform {

// The text of a box as shown: the bytes decoded as file names are, and each line
// break pair ("\n\r" or "\r\n") shown as one break.
QString messageDisplayText(const std::string& text);

// The real message boxes: modal Qt boxes over the active window, titled by kind
// ("警告", "情報", "確認"), with the buttons "はい(&Y)", "いいえ(&N)" and "OK".
// OK is the default button where present, otherwise Yes; Escape answers No where
// there is a No button, and OK in a box that has only OK.
class WidgetMessageBoxes : public MessageBoxes {
public:
    // title: the caption of the plain and the error boxes (the program's name).
    explicit WidgetMessageBoxes(QString title) : m_title(std::move(title)) {}

    MsgResult MessageDlg(const std::string& text, MsgKind kind, MsgButtons buttons,
                         int helpContext) override;
    int MessageChoice(const std::string& text, MsgKind kind,
                      const std::vector<std::string>& buttons, int defaultIndex,
                      int escapeIndex) override;
    void ShowMessage(const std::string& text) override;
    void ShowError(const std::string& text) override;

    // While one exists, boxes that only tell (OK alone) are shown once the
    // event that made them has returned, in their order, and answer OK at once;
    // a box that asks still waits for its answer. A drop from another program
    // makes one, so the program the drag came from is not held waiting.
    class NoticesAfterward {
    public:
        NoticesAfterward();
        ~NoticesAfterward();
        NoticesAfterward(const NoticesAfterward&) = delete;
        NoticesAfterward& operator=(const NoticesAfterward&) = delete;
    };

private:
    QString m_title;
};

} // namespace tarnvell::platform
