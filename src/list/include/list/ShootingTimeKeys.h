#pragma once

#include "platform/KeepAlive.h"

#include <string>
#include <vector>

namespace tarnvell::list {

// The date key of a file while the date orders use shooting times: the
// photo's shooting time as its camera wrote it (to the second, then the
// fraction of the second), or for a file without one its modification time
// in local time, written alike: yyyyMMddhhmmss and nine digits of the
// fraction. All keys have the same length and only digits, so comparing them
// as texts compares the moments. A file that cannot be found gets all zeros
// and sorts first, as it does by its file time.
std::string shootingTimeKey(const std::string& path);

// The keys of folder + name for each name, in order, read on two threads;
// keepAlive is called now and then on the calling thread.
std::vector<std::string> shootingTimeKeys(const std::string& folder,
                                          const std::vector<std::string>& names,
                                          const platform::KeepAlive& keepAlive);

} // namespace tarnvell::list
