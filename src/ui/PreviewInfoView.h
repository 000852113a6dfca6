#pragma once

#include "list/InfoView.h"

class QLabel;

namespace tarnvell::ui {

class EditField;
class TForm3;

// The file details and preview reach the windows through this: Form3's six
// fields and its showing, and the main window's Edit2, Image1 (a label that
// stretches its picture), Image2 (hidden, only its size counts) and the
// application's busy cursor.
class PreviewInfoView : public list::InfoView {
public:
    PreviewInfoView(TForm3& form3, QLabel* image1, QLabel* image2, EditField* edit2);
    ~PreviewInfoView() override;

    void setInfoLine(list::InfoField field, const std::string& text) override;
    void showInfoWindow() override;
    void clearCommandChannel() override;
    QSize previewSize() const override;
    void setPreviewSize(QSize size) override;
    void setPreviewPicture(const QImage& picture) override;
    QSize sizingImageSize() const override;
    void setSizingImageSize(QSize size) override;
    void setBusyCursor(bool busy) override;

private:
    void placeBesideMainWindow();

    TForm3& m_form3;
    QLabel* m_image1;
    QLabel* m_image2;
    EditField* m_edit2;
    int m_busyDepth = 0;
    bool m_placed = false;
};

} // namespace tarnvell::ui
