#pragma once

#include "list/InfoView.h"

#include <QObject>

class QDockWidget;
class QLabel;

namespace tarnvell::ui {

class EditField;
class TForm3;

// The file details and preview reach the windows through this: Form3's six
// fields and its showing, and the main window's Edit2, Image1 (a label that
// stretches its picture), Image2 (hidden, only its size counts) and the
// application's busy cursor.
//
// Form3 opens beside the main window. Where the compositor places windows
// itself (Wayland), a window cannot be put beside another and may land over
// the main window's settings: there Form3 is docked to the main window's right
// edge instead, the main window widening for it while it is shown, so it never
// covers a control.
class PreviewInfoView : public QObject, public list::InfoView {
public:
    PreviewInfoView(TForm3& form3, QLabel* image1, QLabel* image2, EditField* edit2);
    ~PreviewInfoView() override;

    void setInfoLine(list::InfoField field, const std::string& text) override;
    void showInfoWindow() override;
    void clearCommandChannel() override;
    QSize previewSize() const override;
    void setPreviewSize(QSize size) override;
    void setPreviewPicture(const QImage& picture) override;
    qreal previewPixelRatio() const override;
    QSize sizingImageSize() const override;
    void setSizingImageSize(QSize size) override;
    void setBusyCursor(bool busy) override;

    // The dock Form3 is shown in; null while Form3 is a window of its own.
    QDockWidget* dock() const { return m_dock; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeBesideMainWindow();
    void dockInMainWindow();
    void undock();

    TForm3& m_form3;
    QLabel* m_image1;
    QLabel* m_image2;
    EditField* m_edit2;
    int m_busyDepth = 0;
    bool m_placed = false;
    QDockWidget* m_dock = nullptr;
    // The main window's width without the dock.
    int m_undockedWidth = 0;
};

} // namespace tarnvell::ui
