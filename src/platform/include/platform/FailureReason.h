#pragma once

#include <string>

namespace tarnvell::platform {

// The reason a file operation failed, in the user's words, from the error
// number the operation left behind (0 when it left none).
std::string failureReasonText(int error);

// The reason a time stamp could not be set, from FileSetDate's result (ENODATA:
// the file has no shooting time to be stamped with; ENOTSUP: the volume did
// not keep the time it was given).
std::string stampFailureReasonText(int error);

} // namespace tarnvell::platform
