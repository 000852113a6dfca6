#pragma once

#include "platform/Error.h"

#include <string>

namespace tarnvell::platform {

// A picture file that cannot be opened, is not of the type its extension names,
// or is damaged. Like the framework's picture errors, it ends the handler and is
// shown in the default error box.
class PictureError : public Error {
public:
    using Error::Error;
};

// The texts of the picture errors; paths are shown as the user sees them.
std::string pictureOpenErrorText(const std::string& path);
std::string pictureDamagedErrorText(const std::string& path, const std::string& kind);
std::string pictureTooLargeErrorText(const std::string& path);

} // namespace tarnvell::platform
