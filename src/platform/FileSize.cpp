#include "platform/FileSize.h"

#include "platform/Error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    const int handle = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (handle < 0)
        throw InOutError(ioErrorText(errno));
    struct stat info {};
    const int statResult = fstat(handle, &info);
    const int statError = errno;
    close(handle);
    if (statResult != 0)
        throw InOutError(ioErrorText(statError));
    if (S_ISDIR(info.st_mode))
        throw InOutError(ioErrorText(EISDIR));
    return static_cast<int64_t>(info.st_size);
}

int64_t FileLength(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        throw InOutError(ioErrorText(errno));
    return static_cast<int64_t>(info.st_size);
}

} // namespace tarnvell::platform
