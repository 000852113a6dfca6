#pragma once

#include "platform/HelpViewer.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QLineEdit;
class QScreen;
class QListWidget;
class QTextBrowser;
class QToolButton;

namespace tarnvell::ui {

// The manual's pages, carried in the program (qrc:/manual/). The contents page
// is the manual's first page.
inline const QString kManualContents = QStringLiteral("index.html");
// The page for a help context the main window sets (its current state); the
// contents page for a number with no page of its own.
QString helpPageForContext(int context);
// Every page of the manual, contents first, in reading order.
QStringList manualPages();

// The help window: one page of the manual at a time, with links between pages,
// back and forward, the list of pages, and a search over the whole manual that
// narrows the list to the pages holding the words and marks them on the page.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    void showPage(const QString& page);
    // The file name of the page shown ("copy.html").
    QString currentPage() const;
    QString currentTitle() const;
    void search(const QString& words);
    // Sized and placed to stand whole in the screen's free area, centred.
    void placeOnScreen(const QScreen* screen);

    QTextBrowser* browser() const { return m_browser; }
    QListWidget* pageList() const { return m_pages; }
    QToolButton* backButton() const { return m_back; }
    QToolButton* forwardButton() const { return m_forward; }
    QLineEdit* searchField() const { return m_search; }

private:
    void fillPageList(const QString& words);
    void markWords();

    QTextBrowser* m_browser = nullptr;
    QListWidget* m_pages = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_forward = nullptr;
    QToolButton* m_home = nullptr;
    QLineEdit* m_search = nullptr;
};

// The help viewer of the program: F1 opens the help window at the page of the
// main window's state, the Help menu at the contents. The window is made on the
// first request and kept, so back and forward remember the session's pages.
class ManualHelpViewer : public platform::HelpViewer {
public:
    ManualHelpViewer();
    ~ManualHelpViewer() override;

    void showContext(int context) override;
    void showContents() override;

    HelpWindow* window() const { return m_window.get(); }

private:
    void open(const QString& page);

    std::unique_ptr<HelpWindow> m_window;
};

} // namespace tarnvell::ui
