#pragma once

#include <QImage>

#include <string>

namespace tarnvell::platform {

// A small picture of one file for the thumbnail window, or, when the file
// cannot be drawn, just the name of its type for a plain tile.
struct Thumbnail {
    QImage image;          // null when the file could not be drawn
    std::string typeLabel; // the file's type as a tile shows it ("JPEG", "CR2", ...)
    // Taken from the desktop's thumbnail cache: nothing of the file was decoded
    // (also for a file the cache records as one that cannot be drawn).
    bool fromCache = false;
};

// The thumbnail of the file at path, fitting an edge of edgePixels device pixels.
// Safe to call from any thread; it may read the file, so call it off the window's
// thread. Never throws: a file that cannot be drawn gives a null image.
//
// The picture comes from the desktop's shared thumbnail cache
// (desktopThumbnailFolder()) when a valid one is there (made by Tarnvell, a file
// manager or an image viewer); otherwise it is drawn from the file (upright as
// the file says) and stored there for every program. A file recorded there as
// one Tarnvell could not draw is not tried again until it changes. The picture
// is never larger than the file's own picture.
Thumbnail makeThumbnail(const std::string& path, int edgePixels);

// The same with the cache in cacheFolder (the folder that holds normal/,
// large/ and fail/); an empty cacheFolder draws from the file every time and
// stores nothing.
Thumbnail makeThumbnail(const std::string& path, int edgePixels, const std::string& cacheFolder);

// --- The rules of the desktop's thumbnail cache -----------------------------

// $XDG_CACHE_HOME/thumbnails, or ~/.cache/thumbnails when that is not set or
// not an absolute path.
std::string desktopThumbnailFolder();

// The sizes the cache keeps: the folder name and the longest side of its
// pictures. An edge of up to 128 pixels is served from "normal", up to 256
// from "large", up to 512 from "x-large", anything larger from "xx-large".
struct ThumbnailSize {
    const char* folder;
    int edge;
};
ThumbnailSize thumbnailSizeFor(int edgePixels);

// The file's URI as the cache names it: "file://" and the absolute path (a
// relative path is taken from the current folder; "." and ".." and doubled
// slashes are removed, symbolic links are kept), every byte other than
// letters, digits and -_.!~*'()/$&+,:=@ written as %XX.
std::string thumbnailUri(const std::string& path);

// The cache's file name for that URI: the MD5 of the URI in lower-case hex,
// then ".png".
std::string thumbnailFileName(const std::string& uri);

// Where Tarnvell records the files it could not draw, inside the cache
// folder: "fail/tarnvell-<version>".
std::string thumbnailFailFolder();

} // namespace tarnvell::platform
