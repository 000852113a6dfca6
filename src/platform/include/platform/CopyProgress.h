#pragma once

#include <cstdint>

namespace tarnvell::platform {

// Told of a copy's progress between chunks. Answering false abandons the copy:
// it then fails with ECANCELED, leaving no target behind and the source as it was.
class CopyProgress {
public:
    virtual ~CopyProgress() = default;
    virtual bool copied(int64_t done, int64_t total) = 0;
};

} // namespace tarnvell::platform
