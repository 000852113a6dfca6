#include "ui/PreviewInfoView.h"

#include "ui/Dispmsg.h"
#include "ui/WindowPlacement.h"
#include "ui/controls/EditField.h"
#include "ui/controls/MemoField.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

namespace tarnvell::ui {

PreviewInfoView::PreviewInfoView(TForm3& form3, QLabel* image1, QLabel* image2, EditField* edit2)
    : m_form3(form3), m_image1(image1), m_image2(image2), m_edit2(edit2)
{
}

PreviewInfoView::~PreviewInfoView()
{
    while (m_busyDepth > 0)
        setBusyCursor(false);
}

void PreviewInfoView::setInfoLine(list::InfoField field, const std::string& text)
{
    MemoField* const memos[] = {m_form3.Memo1, m_form3.Memo2, m_form3.Memo3, m_form3.Memo4,
                                m_form3.Memo5, m_form3.Memo6, m_form3.Memo7, m_form3.Memo8};
    memos[static_cast<int>(field)]->setFirstLine(text);
}

void PreviewInfoView::showInfoWindow()
{
    // The window opens on each click in the list: the keyboard stays where it
    // was, so Enter or a typed key never reaches the window's buttons unasked.
    m_form3.setAttribute(Qt::WA_ShowWithoutActivating);
    if (!m_placed) {
        placeBesideMainWindow();
        m_placed = true;
    }
    m_form3.show();
    m_form3.raise();
}

void PreviewInfoView::placeBesideMainWindow()
{
    // Placed once, at the first showing; later moves are the user's.
    placeWindowBeside(*m_image1->window(), m_form3);
}

void PreviewInfoView::clearCommandChannel()
{
    m_edit2->setTextBytes("");
}

QSize PreviewInfoView::previewSize() const
{
    return m_image1->size();
}

void PreviewInfoView::setPreviewSize(QSize size)
{
    m_image1->resize(size);
}

void PreviewInfoView::setPreviewPicture(const QImage& picture)
{
    m_image1->setPixmap(QPixmap::fromImage(picture));
}

QSize PreviewInfoView::sizingImageSize() const
{
    return m_image2->size();
}

void PreviewInfoView::setSizingImageSize(QSize size)
{
    m_image2->resize(size);
}

void PreviewInfoView::setBusyCursor(bool busy)
{
    if (busy) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_busyDepth;
    } else if (m_busyDepth > 0) {
        QGuiApplication::restoreOverrideCursor();
        --m_busyDepth;
    }
}

} // namespace tarnvell::ui
