#pragma once

#include <QImage>

#include <string>

namespace tarnvell::platform {

// A small picture of one file for the thumbnail window, or, when the file
// cannot be drawn, just the name of its type for a plain tile.
struct Thumbnail {
    QImage image;          // null when the file could not be drawn
    std::string typeLabel; // the file's type as a tile shows it ("JPEG", "CR2", ...)
};

// The thumbnail of the file at path, fitting an edge of edgePixels device pixels.
// Safe to call from any thread; it may read the file, so call it off the window's
// thread. Never throws: a file that cannot be drawn gives a null image.
Thumbnail makeThumbnail(const std::string& path, int edgePixels);

} // namespace tarnvell::platform
