#pragma once

#include <QImage>
#include <QSize>

#include <string>

namespace tarnvell::list {

// The fields of the file information window Form3 that the details and the
// preview fill, by what they show; the tag names the control.
enum class InfoField {
    Name, // Memo1
    Size, // Memo2
    Date, // Memo3
    Time, // Memo4
    PictureWidth, // Memo5
    PictureHeight, // Memo6
    ShootingTime, // Memo7
    Camera, // Memo8, maker and model
};

// What the file details and the preview need of the windows: the information
// window's fields, its showing, the main window's command channel Edit2, its
// preview image Image1 and hidden sizing image Image2, and the busy cursor.
// The windows implement it over their widgets; tests over plain fields.
class InfoView {
public:
    virtual ~InfoView() = default;

    // Replaces the first line of one of Form3's fields (bytes as the program
    // holds them; the window decodes them for display).
    virtual void setInfoLine(InfoField field, const std::string& text) = 0;
    // Shows Form3 without blocking; a window already shown comes to the front.
    virtual void showInfoWindow() = 0;
    // Edit2 := empty text (its change handler runs when the text was not empty).
    virtual void clearCommandChannel() = 0;

    // Image1: its size (its top-left corner never moves) and its picture, which
    // it stretches over its whole bounds.
    virtual QSize previewSize() const = 0;
    virtual void setPreviewSize(QSize size) = 0;
    virtual void setPreviewPicture(const QImage& picture) = 0;
    // Device pixels per pixel of Image1's screen (2 on a screen scaled to
    // 200 %): the picture is made for the device pixels it fills, and handed
    // over with that ratio set.
    virtual qreal previewPixelRatio() const { return 1.0; }

    // Image2, never visible: the size it took from the last picture with a
    // positive width and height.
    virtual QSize sizingImageSize() const = 0;
    virtual void setSizingImageSize(QSize size) = 0;

    // The busy cursor over all windows while on; the default cursor when off.
    virtual void setBusyCursor(bool busy) = 0;
};

} // namespace tarnvell::list
