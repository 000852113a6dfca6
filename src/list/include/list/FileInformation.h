#pragma once

#include "core/JobState.h"
#include "list/InfoView.h"
#include "platform/PhotoMetadata.h"

#include <QDateTime>
#include <QSize>

#include <cstdint>
#include <string>

namespace tarnvell::list {

// What the information window shows of a file besides its name.
struct FileDetails {
    QDateTime modified; // packed as an MS-DOS date-time: seconds always even
    int64_t length = 0; // the whole length, also at 2 GiB and more
};

// The preview box: Image1's size at start and the bounds the fit rule aims at.
constexpr int kPreviewWidth = 220;
constexpr int kPreviewHeight = 180;

// The modification time and length of the file. A file that is gone, is a
// folder or is dated before 1980 raises the date conversion error
// (platform::ConvertError) before the length is read.
FileDetails ReadFileDetails(const std::string& path);

// The size text: the length with the locale's group separator, then " ﾊﾞｲﾄ".
std::string sizeText(int64_t length);
// The pixel text of a width or height: the count, then " ピクセル".
std::string pixelText(int pixels);
// The pixel text of a file that is no picture.
extern const char* const kNoPictureText;

// Image1's size for a picture, with integer arithmetic: a landscape picture is
// 220 wide, any other 180 high, the other side in proportion (truncated).
// The picture must not be 0 x 0.
QSize fitPreview(QSize picture);

// The shooting time text (date and time in the locale's formats) and the
// camera text of a photo; kNoMetadataText where the file has none.
std::string shootingTimeText(const platform::PhotoMetadata& metadata);
std::string cameraText(const platform::PhotoMetadata& metadata);
extern const char* const kNoMetadataText;

// Fills Form3 with the name, size, date and time texts and the photo's
// shooting time and camera, clears the command channel, shows Form3 and
// previews the entry.
void ShowFileInformation(InfoView& view, const core::JobState& state, const std::string& name,
                         const FileDetails& details);

// Previews SourceFolder + name in Image1 when its extension (any letter case)
// is .jpg, .bmp or .wmf, and writes the two pixel texts into Form3 (also when
// Form3 is hidden). A picture that cannot be loaded raises a
// platform::PictureError (or another platform::Error); the busy cursor is set
// back, the pixel texts and Image1 stay as they were.
void ShowPreview(InfoView& view, const core::JobState& state, const std::string& name);

} // namespace tarnvell::list
