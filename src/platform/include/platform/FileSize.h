#pragma once

#include "platform/FileStatus.h"

#include <cstdint>
#include <string>

namespace tarnvell::platform {

// The whole size in bytes of an existing file, read with one status call (the
// file is not opened). A path that names no file (or a folder) throws
// InOutError with the system's text for it.
int64_t FileSize(const std::string& path);
// The same from a status already looked at (fileStatus): the size, or the
// InOutError that FileSize throws for it.
int64_t FileSizeOf(const FileStatus& status);

// The length of a file from its status alone, which needs no read access, so a
// file another program holds or the user may not read still shows its real
// length. A path that names nothing throws InOutError with the system's text.
int64_t FileLength(const std::string& path);

// The text the run time shows for a failed file open, by the error number:
// "ファイルが見つかりません" for a missing file, "不正なファイル名です" for a path
// that cannot name a file, "オープンしたファイルが多すぎます" when no handle is
// left, "ファイルへのアクセスが拒否されました" when access is refused, and
// "I/O エラー (<number>)" for any other.
std::string ioErrorText(int errorNumber);

} // namespace tarnvell::platform
