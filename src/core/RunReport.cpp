/*
 * Puts the counts of a run or an undo into one line for the user, with a note first if it was
 * stopped.
 */
#include "core/RunReport.h"

namespace tarnvell::core {

std::string RunReport::summary(bool pointToResults) const
{
    const std::string head = stopped ? "中止しました。" : "";
    std::string line;
    if (undo) {
        line = head + "元に戻しました: " + std::to_string(done) + " 件、戻せなかったもの: "
            + std::to_string(failed) + " 件";
    } else {
        line = head + "完了: " + std::to_string(done) + " 件、スキップ: " + std::to_string(skipped)
            + " 件、失敗: " + std::to_string(failed) + " 件";
    }
    // Asks problems, not failed, as a failed time stamp adds a problem without a count.
    if (pointToResults && !problems.empty())
        line += "（理由はファイル→実行結果）";
    return line;
}

} // namespace tarnvell::core
