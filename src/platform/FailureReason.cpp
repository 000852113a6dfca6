/*
 * Turns errno values into the Japanese sentences shown to the user. failureReasonText covers file
 * operations in general, while stampFailureReasonText first words the codes that mean something
 * else when a file's date is set and passes the rest on to it.
 */
#include "platform/FailureReason.h"

#include <cerrno>

namespace tarnvell::platform {

std::string failureReasonText(int error)
{
    switch (error) {
    case EEXIST:
    case ENOTEMPTY:
        return "同名のファイルが既にあります";
    case EACCES:
    case EPERM:
        return "アクセスが拒否されました";
    case ENOSPC:
    case EDQUOT:
        return "ディスクの空き容量が足りません";
    case ENOENT:
        return "ファイルが見つかりません";
    case ENOTDIR:
        return "ホルダーが見つかりません";
    case EROFS:
        return "書き込みできないドライブです";
    case EISDIR:
        return "ファイルではありません（ホルダーです）";
    case EBUSY:
    case ETXTBSY:
        return "ファイルが使用中です";
    case ENAMETOOLONG:
        return "ファイル名が長すぎます";
    case EINVAL:
        return "ファイル名が正しくありません";
    case EFBIG:
        return "ファイルが大きすぎます";
    case EIO:
        return "読み書きの途中でエラーが発生しました";
    case EXDEV:
        return "別のドライブへは移せません";
    case ECANCELED:
        return "中止しました";
    case ESTALE:
        return "処理の途中で元のファイルが変更されました";
    case ELOOP:
        return "シンボリックリンクです";
    case EMFILE:
    case ENFILE:
    case ENOMEM:
        return "システムの資源が足りません";
    case 0:
        return "ファイル名を確認してください";
    // The number stays in the text so that an unlisted error can still be told apart.
    default:
        return "エラーが発生しました（コード " + std::to_string(error) + "）";
    }
}

std::string stampFailureReasonText(int error)
{
    switch (error) {
    // The general text blames the file name for EINVAL, but FileSetDateTime returns it for a year
    // outside 1980 to 2099.
    case EINVAL:
        return "日時が 1980〜2099 年の範囲にありません";
    case EBADF:
        return "ファイルを書き込み用に開けませんでした";
    case ENODATA:
        return "撮影日時が記録されていません";
    // setAndReadBack gives this code when the time read back differs from the one set.
    case ENOTSUP:
        return "このドライブは新しい日時を保持しませんでした";
    default:
        return failureReasonText(error);
    }
}

} // namespace tarnvell::platform
