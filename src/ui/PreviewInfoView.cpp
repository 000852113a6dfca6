#include "ui/PreviewInfoView.h"

#include "ui/Dispmsg.h"
#include "ui/WindowPlacement.h"
#include "ui/controls/EditField.h"
#include "ui/controls/MemoField.h"

#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <utility>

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
        if (programPlacesWindows())
            placeBesideMainWindow();
        else
            dockInMainWindow();
        m_placed = true;
    }
    if (m_dock != nullptr && !m_dock->isVisible()) {
        auto* main = m_dock->parentWidget();
        m_undockedWidth = main->width();
        m_dock->show();
        main->resize(m_undockedWidth + m_dock->sizeHint().width(), main->height());
    }
    m_form3.show();
    m_form3.raise();
}

void PreviewInfoView::dockInMainWindow()
{
    auto* main = qobject_cast<QMainWindow*>(m_image1->window());
    if (main == nullptr || main->centralWidget() == nullptr)
        return;
    m_dock = new QDockWidget(m_form3.windowTitle(), main);
    m_dock->setObjectName(QStringLiteral("Form3Dock"));
    // Floating, it would be a window the compositor places again.
    m_dock->setFeatures(QDockWidget::DockWidgetClosable);
    m_dock->setAllowedAreas(Qt::RightDockWidgetArea);
    // The layout's controls keep their places: the dock is added beside them.
    main->centralWidget()->setMinimumSize(main->centralWidget()->size());
    m_form3.setWindowFlags(Qt::Widget);
    m_dock->setWidget(&m_form3);
    main->addDockWidget(Qt::RightDockWidgetArea, m_dock);
    // Shown, and the main window widened, by showInfoWindow().
    m_dock->hide();
    // Form3's buttons and the dock's close box both end the showing.
    m_form3.installEventFilter(this);
    m_dock->installEventFilter(this);
}

bool PreviewInfoView::eventFilter(QObject* watched, QEvent* event)
{
    // A minimised main window hides its children too: that ends no showing.
    if (event->type() == QEvent::Hide && !event->spontaneous() && m_dock != nullptr) {
        if (watched == &m_form3 && m_dock->isVisible())
            m_dock->hide();
        else if (watched == m_dock)
            undock();
    }
    return false;
}

// The main window narrows back to its own width once the dock is closed, when
// its layout has let the dock go.
void PreviewInfoView::undock()
{
    const int width = std::exchange(m_undockedWidth, 0);
    if (width <= 0)
        return;
    QWidget* main = m_dock->parentWidget();
    QTimer::singleShot(0, main, [main, width, dock = m_dock] {
        if (dock->isVisible())
            return;
        if (main->layout() != nullptr)
            main->layout()->activate();
        main->resize(width, main->height());
    });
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
    // The picture's device pixel ratio goes with it: Image1 stretches it over
    // its own size in device pixels, which it then already has.
    m_image1->setPixmap(QPixmap::fromImage(picture));
}

qreal PreviewInfoView::previewPixelRatio() const
{
    return m_image1->devicePixelRatioF();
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
