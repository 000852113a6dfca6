/*
 * Shows the built-in manual in one window and decides which page a help request opens.
 * ManualHelpViewer turns the request into a page file name and passes it to HelpWindow::showPage;
 * loading the page makes the browser emit sourceChanged, which renews the search marks and the
 * current entry of the page list. The search field holds the only copy of the search words: a
 * change to it refilters the list and marks the open page, and pages opened later read the words
 * from it again.
 */
#include "ui/HelpWindow.h"

#include "ui/Desktop.h"
#include "ui/WindowStyle.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QStyle>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tarnvell::ui {

namespace {

const QString kManualRoot = QStringLiteral("qrc:/manual/");

// The pages in reading order; the contents page links to all of them.
const char* const kPages[] = {
    "index.html",  "start.html",   "select.html",  "numbering.html", "rename.html",
    "copy.html",   "move.html",    "delete.html",  "confirm.html",   "timestamp.html",
    "sort.html",   "reorder.html", "info.html",    "folder.html",    "safety.html",
};

// Gives an empty string when the resource cannot be opened; such a page keeps a line with a blank
// title in the unfiltered list and drops out of every search. QFile needs the ":/" path, while the
// browser takes the "qrc:" form in kManualRoot.
QString pageSource(const QString& page)
{
    QFile file(QStringLiteral(":/manual/") + page);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The dot matches no line break, so the title element must stand on one line, in lower case and
// without attributes; otherwise the title is empty.
QString pageTitle(const QString& source)
{
    static const QRegularExpression title(QStringLiteral("<title>(.*)</title>"));
    const QRegularExpressionMatch match = title.match(source);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

// Parsing the HTML first keeps markup out of the search: "href" matches only where the page's
// visible text contains it.
QString pagePlainText(const QString& source)
{
    QTextDocument document;
    document.setHtml(source);
    return document.toPlainText();
}

} // namespace

// Every name returned here is also in kPages. A number outside 1 to 6, such as 0 or 7, gives the
// contents page.
QString helpPageForContext(int context)
{
    switch (context) {
    case 1:
        return QStringLiteral("start.html"); // after start: the main window
    case 2:
        return QStringLiteral("rename.html");
    case 3:
        return QStringLiteral("copy.html");
    case 4:
        return QStringLiteral("move.html");
    case 5:
        // Delete mode and every time stamp choice share this number; the page
        // covers both.
        return QStringLiteral("delete.html");
    case 6:
        return QStringLiteral("sort.html");
    default:
        return kManualContents;
    }
}

QStringList manualPages()
{
    QStringList pages;
    for (const char* page : kPages)
        pages << QString::fromLatin1(page);
    return pages;
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Tarnvell ヘルプ"));
    useProgramPalette(this);
    setWindowIcon(programIcon());
    // A window of the program's, not one that keeps it running: closing the
    // main window ends the program with this one open.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(820, 600);

    m_back = new QToolButton(this);
    m_back->setText(QStringLiteral("◀ 戻る"));
    m_back->setToolTip(QStringLiteral("前のページへ戻ります (Alt+←)"));
    // Set after the text, because setText on a button replaces its shortcut.
    m_back->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    m_forward = new QToolButton(this);
    m_forward->setText(QStringLiteral("進む ▶"));
    m_forward->setToolTip(QStringLiteral("次のページへ進みます (Alt+→)"));
    m_forward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    m_home = new QToolButton(this);
    m_home->setText(QStringLiteral("目次"));
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("マニュアル内を検索"));
    m_search->setClearButtonEnabled(true);
    auto* searchLabel = new QLabel(QStringLiteral("検索:"), this);
    searchLabel->setBuddy(m_search);

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_back);
    bar->addWidget(m_forward);
    bar->addWidget(m_home);
    bar->addStretch(1);
    bar->addWidget(searchLabel);
    bar->addWidget(m_search, 2);

    m_pages = new QListWidget(this);
    m_browser = new QTextBrowser(this);
    m_browser->setOpenLinks(true);
    m_browser->setOpenExternalLinks(false);
    m_browser->setSearchPaths({QStringLiteral(":/manual")});
    QFont font = m_browser->font();
    font.setFamily(drawnFamily(kJapaneseFont));
    font.setPixelSize(15);
    m_browser->setFont(font);

    m_pages->setAccessibleName(QStringLiteral("ページ一覧"));
    m_browser->setAccessibleName(QStringLiteral("ヘルプの本文"));

    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_pages);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);

    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_home, &QToolButton::clicked, this, [this] { showPage(kManualContents); });
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
    // The signal comes before the browser reports its new source: the page
    // is the signal's.
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this](const QUrl& source) {
        markWords();
        // fileName() leaves out a "#" fragment, so a link into the middle of a page still selects
        // that page's entry. When a search has filtered the page out, no entry matches and the
        // selection stays as it was.
        for (int row = 0; row < m_pages->count(); ++row) {
            QListWidgetItem* item = m_pages->item(row);
            if (item->data(Qt::UserRole).toString() == source.fileName())
                m_pages->setCurrentItem(item);
        }
    });
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* closeKey = new QShortcut(keys, this);
        closeKey->setContext(Qt::WindowShortcut);
        connect(closeKey, &QShortcut::activated, this, &QWidget::close);
    }
    connect(m_pages, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        showPage(item->data(Qt::UserRole).toString());
    });
    // Where a single click also activates, both signals arrive for one click. The second showPage
    // then finds the page already open and only renews the marks.
    connect(m_pages, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        showPage(item->data(Qt::UserRole).toString());
    });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& words) { search(words); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        // Enter goes to the next place on the page, then round to the top.
        const QString words = m_search->text().trimmed();
        if (words.isEmpty())
            return;
        // The search starts behind the current selection. As markWords has already selected the
        // first match, the first Enter after typing goes to the second one.
        if (!m_browser->find(words)) {
            m_browser->moveCursor(QTextCursor::Start);
            m_browser->find(words);
        }
    });

    // The list is filled before its width is measured and before the first page loads, whose
    // sourceChanged handler looks for the entry to select.
    fillPageList(QString());
    // The list of pages shows every title whole.
    m_pages->setTextElideMode(Qt::ElideNone);
    // Widest title plus both frame edges, room for a vertical scroll bar and 8 pixels to spare.
    // With a title of 150, a frame of 1 and a bar of 16 that is 176, leaving 644 of the 820 for
    // the text.
    const int listWidth = m_pages->sizeHintForColumn(0) + 2 * m_pages->frameWidth()
                          + m_pages->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    splitter->setSizes({listWidth, width() - listWidth});
    showPage(kManualContents);
}

void HelpWindow::placeOnScreen(const QScreen* screen)
{
    if (screen == nullptr)
        return;
    // Whole on the screen's free area, frame included: the window manager's
    // title bar and borders are not known before the window is shown.
    const QRect room = screen->availableGeometry();
    // An allowance for the frame, in pixels. On a free area of 1024 by 600 the default 820 by 600
    // window counts as 836 by 648, is cut to 836 by 600, and gets a client area of 820 by 552 with
    // its left edge 94 pixels in.
    const QSize frame(16, 48);
    const QSize outer = (size() + frame).boundedTo(room.size());
    resize(outer - frame);
    move(room.left() + (room.width() - outer.width()) / 2,
         room.top() + (room.height() - outer.height()) / 2);
}

// Asking for the page already open does not load it again; markWords alone runs, which returns the
// view to the first match if there is one.
void HelpWindow::showPage(const QString& page)
{
    const QUrl url(kManualRoot + page);
    if (m_browser->source() == url)
        markWords();
    else
        m_browser->setSource(url);
}

QString HelpWindow::currentPage() const
{
    return m_browser->source().fileName();
}

QString HelpWindow::currentTitle() const
{
    return m_browser->documentTitle();
}

// The field is compared untrimmed, so the nested call from textChanged finds equal text and takes
// the second branch, which ends the recursion. Repeating the same words also lands there and
// refreshes list and marks.
void HelpWindow::search(const QString& words)
{
    if (m_search->text() != words)
        m_search->setText(words); // runs search again through textChanged
    else {
        fillPageList(words.trimmed());
        markWords();
    }
}

// Expects trimmed words and looks for them as one phrase, ignoring case; empty words list every
// page. Each call reads all pages again.
void HelpWindow::fillPageList(const QString& words)
{
    m_pages->clear();
    for (const QString& page : manualPages()) {
        const QString source = pageSource(page);
        if (!words.isEmpty() && !pagePlainText(source).contains(words, Qt::CaseInsensitive))
            continue;
        auto* item = new QListWidgetItem(pageTitle(source), m_pages);
        item->setData(Qt::UserRole, page);
        // Selecting the entry here loads nothing, since pages open only on itemActivated and
        // itemClicked.
        if (page == currentPage())
            m_pages->setCurrentItem(item);
    }
    if (!words.isEmpty() && m_pages->count() == 0) {
        auto* item = new QListWidgetItem(QStringLiteral("（見つかりません）"), m_pages);
        item->setFlags(Qt::NoItemFlags);
    }
}

void HelpWindow::markWords()
{
    const QString words = m_search->text().trimmed();
    QList<QTextEdit::ExtraSelection> marks;
    if (!words.isEmpty()) {
        QTextDocument* document = m_browser->document();
        QTextCursor cursor(document);
        while (true) {
            // A search from a cursor with a selection goes on behind it, so each round advances: a
            // match at 10 to 14 makes the next search start at 14. Case is ignored by default, in
            // line with the list's filter.
            cursor = document->find(words, cursor);
            if (cursor.isNull())
                break;
            QTextEdit::ExtraSelection mark;
            mark.cursor = cursor;
            mark.format.setBackground(kYellow);
            marks << mark;
        }
        if (!marks.isEmpty())
            m_browser->setTextCursor(marks.front().cursor);
    }
    // Also runs with an empty list, which removes the marks of an earlier search.
    m_browser->setExtraSelections(marks);
}

ManualHelpViewer::ManualHelpViewer() = default;
ManualHelpViewer::~ManualHelpViewer() = default;

void ManualHelpViewer::showContext(int context)
{
    open(helpPageForContext(context));
}

void ManualHelpViewer::showContents()
{
    open(kManualContents);
}

void ManualHelpViewer::open(const QString& page)
{
    // Placed only when created, so a position the user gave it later is kept. Closing merely hides
    // the window, and page, history and search words survive. The constructor has already opened
    // the contents, so Back leads there even when the first request was for another page.
    if (!m_window) {
        m_window = std::make_unique<HelpWindow>();
        const QWidget* over = QApplication::activeWindow();
        m_window->placeOnScreen(over ? over->screen() : QGuiApplication::primaryScreen());
    }
    m_window->showPage(page);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace tarnvell::ui
