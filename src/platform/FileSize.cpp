#include "platform/FileSize.h"

#include "platform/Error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace tarnvell::platform {

std::string ioErrorText(int errorNumber)
{
    switch (errorNumber) {
    case ENOENT:
        return "ファイルが見つかりません";
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
        return "不正なファイル名です";
    case EMFILE:
    case ENFILE:
        return "オープンしたファイルが多すぎます";
    case EACCES:
    case EPERM:
    case EISDIR:
        return "ファイルへのアクセスが拒否されました";
    default:
        return "I/O エラー (" + std::to_string(errorNumber) + ")";
    }
}

int64_t FileSize(const std::string& path)
{
    // One statx: a size sort reads every file of the list, and opening each one
    // (on a card or a network share especially) would cost far more than the
    // size itself.
    struct statx info {};
    if (statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_SIZE, &info) != 0)
        throw InOutError(ioErrorText(errno));
    if (S_ISDIR(info.stx_mode))
        throw InOutError(ioErrorText(EISDIR));
    return static_cast<int64_t>(info.stx_size);
}

int64_t FileLength(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        throw InOutError(ioErrorText(errno));
    return static_cast<int64_t>(info.st_size);
}

} // namespace tarnvell::platform
