#include "list/FileInformation.h"

#include "platform/AnsiWidth.h"
#include "platform/DosDateTime.h"
#include "platform/Error.h"
#include "platform/FileSize.h"
#include "platform/LocaleFormats.h"
#include "platform/Paths.h"
#include "platform/pictures/BitmapPicture.h"
#include "platform/pictures/JpegPicture.h"
#include "platform/pictures/MetafilePicture.h"
#include "platform/pictures/Orientation.h"

#include <QSizeF>

#include <algorithm>

namespace tarnvell::list {

const char* const kNoPictureText = " － ピクセル";
const char* const kNoMetadataText = "－";

namespace {

// The busy cursor for the life of one preview, set back on every way out.
class BusyCursor {
public:
    explicit BusyCursor(InfoView& view) : m_view(view) { m_view.setBusyCursor(true); }
    ~BusyCursor() { m_view.setBusyCursor(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    InfoView& m_view;
};

} // namespace

FileDetails ReadFileDetails(const std::string& path)
{
    FileDetails details;
    details.modified = platform::FileDateToDateTime(platform::FileAge(path));
    // Only a file that vanished since its date was read fails here.
    details.length = platform::FileLength(path);
    return details;
}

std::string sizeText(int64_t length)
{
    return platform::formatCount(static_cast<double>(length)) + " ﾊﾞｲﾄ";
}

std::string pixelText(int pixels)
{
    return platform::formatCount(pixels) + " ピクセル";
}

QSize fitPreview(QSize picture)
{
    const int64_t width = picture.width();
    const int64_t height = picture.height();
    if (width > height)
        return QSize(kPreviewWidth, static_cast<int>(height * kPreviewWidth / width));
    return QSize(static_cast<int>(width * kPreviewHeight / height), kPreviewHeight);
}

std::string shootingTimeText(const platform::PhotoMetadata& metadata)
{
    if (!metadata.shot)
        return kNoMetadataText;
    const QDateTime shot = metadata.shot->local();
    return platform::DateToStr(shot) + " " + platform::TimeToStr(shot);
}

std::string cameraText(const platform::PhotoMetadata& metadata)
{
    const std::string camera = metadata.camera();
    return camera.empty() ? std::string(kNoMetadataText) : camera;
}

void ShowFileInformation(InfoView& view, const core::JobState& state, const std::string& name,
                         const FileDetails& details)
{
    view.setInfoLine(InfoField::Name, name);
    view.setInfoLine(InfoField::Size, sizeText(details.length));
    view.setInfoLine(InfoField::Date, platform::DateToStr(details.modified));
    view.setInfoLine(InfoField::Time, platform::TimeToStr(details.modified));
    const platform::PhotoMetadata metadata = platform::ReadPhotoMetadata(state.SourceFolder + name);
    view.setInfoLine(InfoField::ShootingTime, shootingTimeText(metadata));
    view.setInfoLine(InfoField::Camera, cameraText(metadata));
    view.clearCommandChannel();
    view.showInfoWindow();
    ShowPreview(view, state, name);
}

void ShowPreview(InfoView& view, const core::JobState& state, const std::string& name)
{
    BusyCursor busy(view);
    const std::string path = state.SourceFolder + name;
    const std::string extension = platform::asciiLower(platform::extensionOf(name));
    QSize size;
    // Image1 is resized only once the picture is known to decode: a damaged
    // picture leaves the last preview as it was, at its size. The picture is
    // made for the device pixels Image1 covers, so a scaled screen shows it
    // as sharp as an unscaled one.
    const qreal ratio = std::max<qreal>(1.0, view.previewPixelRatio());
    auto show = [&view, ratio](QSize fit, auto&& picture) {
        const QSize previous = view.previewSize();
        view.setPreviewSize(fit);
        try {
            QImage made = picture((QSizeF(fit) * ratio).toSize());
            made.setDevicePixelRatio(ratio);
            view.setPreviewPicture(made);
        } catch (...) {
            view.setPreviewSize(previous);
            throw;
        }
    };
    if (extension == ".jpg") {
        platform::JpegPicture jpeg(path);
        size = jpeg.size();
        // The preview stands upright as the orientation tag asks; the pixel
        // texts keep the stored width and height.
        const int orientation = platform::ReadPhotoMetadata(path).uprightOrientation();
        if (size.width() > 0 || size.height() > 0)
            show(fitPreview(platform::uprightSize(size, orientation)),
                 [&jpeg, orientation](QSize fit) {
                     return platform::uprightImage(
                         jpeg.decode(platform::uprightSize(fit, orientation)), orientation);
                 });
    } else if (extension == ".bmp") {
        const platform::BitmapPicture bitmap(path);
        size = bitmap.size();
        if (size.width() > 0 || size.height() > 0)
            show(fitPreview(size), [&bitmap](QSize) { return bitmap.image(); });
    } else if (extension == ".wmf") {
        const platform::MetafilePicture metafile(path);
        // Image2 takes the metafile's size only when both sides are positive;
        // otherwise its previous size stands for the metafile's.
        const QSize own = metafile.sizeAt(platform::screenPixelsPerInch());
        if (own.width() > 0 && own.height() > 0)
            view.setSizingImageSize(own);
        size = view.sizingImageSize();
        if (size.width() > 0 || size.height() > 0)
            show(fitPreview(size), [&metafile](QSize fit) { return metafile.render(fit); });
    }
    // A picture of 0 x 0 has no fit: Image1 keeps its preview, and the pixel
    // texts say there is no picture, as for any other file.
    if (size.width() > 0 || size.height() > 0) {
        view.setInfoLine(InfoField::PictureWidth, pixelText(size.width()));
        view.setInfoLine(InfoField::PictureHeight, pixelText(size.height()));
    } else {
        view.setInfoLine(InfoField::PictureWidth, kNoPictureText);
        view.setInfoLine(InfoField::PictureHeight, kNoPictureText);
    }
}

} // namespace tarnvell::list
