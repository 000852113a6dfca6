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
    // One status call: a size sort reads every file of the list, and opening
    // each one (on a card or a network share especially) would cost far more
    // than the size itself.
    return FileSizeOf(fileStatus(std::string(), path));
}

int64_t FileSizeOf(const FileStatus& status)
{
    if (status.error != 0)
        throw InOutError(ioErrorText(status.error));
    if (status.folder)
        throw InOutError(ioErrorText(EISDIR));
    return status.size;
}

int64_t FileLength(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        throw InOutError(ioErrorText(errno));
    return static_cast<int64_t>(info.st_size);
}

} // namespace tarnvell::platform
