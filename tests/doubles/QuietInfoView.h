#pragma once

#include "list/InfoView.h"

#include <QImage>
#include <QSize>

namespace tarnvell::test {

// The information window as the preview sees it, keeping only the sizes and
// the last picture: for benchmarks, where recording every call would be part
// of what is timed.
class QuietInfoView : public list::InfoView {
public:
    void setInfoLine(list::InfoField, const std::string&) override {}
    void showInfoWindow() override {}
    void clearCommandChannel() override {}
    QSize previewSize() const override { return preview; }
    void setPreviewSize(QSize size) override { preview = size; }
    void setPreviewPicture(const QImage& image) override { picture = image; }
    QSize sizingImageSize() const override { return sizing; }
    void setSizingImageSize(QSize size) override { sizing = size; }
    void setBusyCursor(bool) override {}

    QSize preview{220, 180};
    QSize sizing{41, 25};
    QImage picture;
};

} // namespace tarnvell::test
