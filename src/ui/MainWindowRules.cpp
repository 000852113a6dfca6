/*
 * Holds the main window's fixed rules as functions without changing state: where the window
 * starts, and which captions, enabled controls and help page go with a mode or selector item. The
 * lookups return references into static tables, valid until the program ends.
 */
#include "ui/MainWindowRules.h"

#include <array>

namespace tarnvell::ui {

QPoint centredPosition(QSize screen, QSize window)
{
    // Integer division in C++ truncates toward zero, as the rule asks.
    const int left = (screen.width() - window.width()) / 2;
    // Only the width decides. The 803 by 589 window lands at (110, 89) on a 1024 by 768 screen and
    // at (-81, 0) on 640 by 480.
    const int top = screen.width() > 699 ? (screen.height() - window.height()) / 2 : 0;
    return {left, top};
}

const ModeSettings& modeSettings(int32_t mode)
{
    static const std::array<ModeSettings, 4> settings{{
        {core::ModeRename, "名変 実行", "名称変更", "Tarnvell.exe [Rename]", "", false, true, core::HelpRename},
        {core::ModeCopy, "コピー 実行", " コピー", "Tarnvell.exe [Copy]", " コピー先ホルダー ", true,
         true, core::HelpCopy},
        {core::ModeMove, "移動 実行", " 移　動", "Tarnvell.exe [Move]", " 移動先ホルダー ", true,
         true, core::HelpMove},
        {core::ModeDelete, "削除 実行", " 削　除", "Tarnvell.exe [Delete]", "", false, false, core::HelpDelete},
    }};
    // Rows are found by position, not by their mode field, so their order must follow the mode
    // numbers: 3 gives the third row, Move, while 0 or 5 falls back to Rename.
    const int32_t index = mode >= core::ModeRename && mode <= core::ModeDelete ? mode - 1 : 0;
    return settings[static_cast<size_t>(index)];
}

const char* confirmLabel(int32_t confirmMode)
{
    switch (confirmMode) {
    case core::ConfirmNone:
        return "確認なし";
    case core::ConfirmEachFile:
        return "個別確認";
    default:
        return "一括確認";
    }
}

const StampSettings& stampSettings(int item)
{
    static const std::array<StampSettings, 4> settings{{
        {core::StampUnchanged, false, false, "変更なし"},
        {core::StampSystemTime, false, true, "システム"},
        {core::StampGivenTime, true, true, "指定日時"},
        {core::StampShootingTime, false, false, "撮影日時"},
    }};
    // An item outside the table, such as -1, gets the first row, which leaves time stamps
    // unchanged.
    const int index = item >= 0 && item < static_cast<int>(settings.size()) ? item : 0;
    return settings[static_cast<size_t>(index)];
}

} // namespace tarnvell::ui
