/*
 * Answers each help request with a one-button information box whose text is built from the help
 * file's name and the context number.
 */
#include "ui/dialogs/MessageHelpViewer.h"

namespace tarnvell::platform {

std::string MessageHelpViewer::unavailableText(const std::string& file, int context)
{
    std::string text = "ヘルプファイル \"" + file + "\" を表示できません。\n"
                       + "このシステムにはこの形式のヘルプを表示するビューアがありません。";
    // Only a positive context adds a line with its number; showContents passes 0 to omit it.
    if (context > 0)
        text += "\n（ヘルプ項目 " + std::to_string(context) + "）";
    return text;
}

void MessageHelpViewer::showContext(int context)
{
    m_boxes.MessageDlg(unavailableText(helpFile(), context), MsgKind::Information, MsgButtons::Ok,
                       0);
}

void MessageHelpViewer::showContents()
{
    m_boxes.MessageDlg(unavailableText(helpFile(), 0), MsgKind::Information, MsgButtons::Ok, 0);
}

} // namespace tarnvell::platform
