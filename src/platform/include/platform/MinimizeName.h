#pragma once

#include <QFont>

#include <string>

namespace tarnvell::platform {

// A path shortened for display to at most maxWidth pixels in the font: inner
// folders give way to "..." from the left ("/home/.../2024/a.jpg"), and as a last
// resort the leading root goes too. A path that fits is returned unchanged.
// Bytes that are not UTF-8 are measured as the OS name decoding shows them.
std::string MinimizeName(const std::string& path, const QFont& font, int maxWidth);

} // namespace tarnvell::platform
