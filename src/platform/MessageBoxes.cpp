/*
 * Maps message kinds to Japanese captions and button sets to default answers.
 */
#include "platform/MessageBoxes.h"

namespace tarnvell::platform {

std::string messageKindTitle(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Warning:
        return "警告";
    case MsgKind::Information:
        return "情報";
    case MsgKind::Confirmation:
        return "確認";
    }
    // A kind without a case gets an empty title.
    return {};
}

MsgResult defaultAnswer(MsgButtons buttons)
{
    return buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::Ok;
}

} // namespace tarnvell::platform
