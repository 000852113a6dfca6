// The program on the desktop: Qt's own texts in Japanese, files
// dropped on the list, and the manual behind F1 and the Help menu.
#include "doubles/RecordingHelpViewer.h"
#include "Form1Fixture.h"
#include "support/TestEnvironment.h"
#include "ui/dialogs/QtOpenFileDialog.h"
#include "ui/Desktop.h"
#include "ui/HelpWindow.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/MemoField.h"
#include "ui/controls/RadioGroup.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include <set>

namespace tarnvell::test {
namespace {

// It is not enough that a text differs from the English one: it must hold at least one kana or
// kanji, which the two character ranges stand for.
TEST(QtTranslations, QtsOwnDialogTextsAndButtonsReadJapanese)
{
    ASSERT_TRUE(ui::installQtTranslations())
        << "Qt's Japanese translations are missing (qt6-translations-l10n)";
    for (const char* text : {"Look in:", "File &name:", "Files of type:"}) {
        const QString shown = QCoreApplication::translate("QFileDialog", text);
        EXPECT_NE(shown, QString::fromLatin1(text));
        EXPECT_TRUE(shown.contains(QRegularExpression(QStringLiteral("[\\x{3040}-\\x{30ff}\\x{4e00}-\\x{9fff}]"))))
            << shown.toStdString();
    }
    // Built after the translations are installed, since the standard buttons take their texts when
    // they are made.
    QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
}

// Docks and task switchers find the entry by the Wayland app id (the desktop
// file name) or by the X11 class (the entry's StartupWMClass).
TEST(DesktopEntry, NamesTheWindowsByTheAppIdAndTheClassTheProgramSets)
{
    // The path comes from the build as a macro, so the entry checked is the one the build names.
    QFile entry(QStringLiteral(TARNVELL_DESKTOP_ENTRY));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << TARNVELL_DESKTOP_ENTRY;
    const QString text = QString::fromUtf8(entry.readAll());
    // The line breaks on both sides make this match a whole line. A longer class name that merely
    // begins with the program's would not pass.
    EXPECT_TRUE(text.contains(QStringLiteral("\nStartupWMClass=") + ui::programClass() + '\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=") + ui::desktopEntryId() + '\n'));
    // The app id has to equal the entry's file name without its suffix, or a Wayland desktop does
    // not connect the window with the entry.
    EXPECT_EQ(QFileInfo(entry.fileName()).completeBaseName(), ui::desktopEntryId());

    // prepareDesktop changes the application name for the whole process, and other tests run in
    // the same one, so the old name is kept here and put back at the end.
    const QString name = QCoreApplication::applicationName();
    ui::prepareDesktop();
    EXPECT_EQ(QGuiApplication::desktopFileName(), ui::desktopEntryId());
    EXPECT_EQ(QCoreApplication::applicationName(), ui::programClass());
    QCoreApplication::setApplicationName(name);
}

using DesktopForm = Form1Fixture;

TEST_F(DesktopForm, TheProgramsOwnTextsStayAsTheyAreUnderQtsTranslations)
{
    ASSERT_TRUE(ui::installQtTranslations());
    // A second form is built because the fixture's own was made before this test installed the
    // translations and would not show whether they change the texts set while a form is built.
    auto translated = std::make_unique<ui::TForm1>(boxes, help, clock);
    EXPECT_EQ(translated->windowTitle(), QStringLiteral("Tarnvell.exe [Rename]"));
    EXPECT_EQ(translated->Help2->text(), QStringLiteral("ヘルプ(&H)"));
    EXPECT_EQ(translated->About3->text(), QStringLiteral("バージョン情報(&V)"));
    EXPECT_EQ(translated->Button1->text(), QStringLiteral("ファイル選択"));
}

TEST(QtTranslations, TheFileDialogKeepsTheProgramsButtonTexts)
{
    // As at program start: Qt's texts first, then the windows.
    ASSERT_TRUE(ui::installQtTranslations());
    platform::ScriptedMessageBoxes boxes;
    platform::RecordingHelpViewer help;
    FixedClock clock(localTime(2024, 5, 6, 7, 8, 9));
    ui::TForm1 form(boxes, help, clock);
    platform::QtOpenFileDialog dialog(&form);
    form.setOpenDialog(dialog);
    QStringList buttons;
    QString lookIn;
    // Button1Click blocks while the dialog is open, so the dialog has to be looked at from inside
    // its event loop. The timer of 0 ms fires as soon as that loop runs.
    QTimer::singleShot(0, [&] {
        QFileDialog* shown = dialog.shownDialog();
        // Inside the lambda this leaves the lambda alone, not the test. The lists then stay empty
        // and the checks after the click fail too.
        ASSERT_NE(shown, nullptr);
        for (QPushButton* button : shown->findChildren<QPushButton*>())
            buttons << button->text();
        lookIn = shown->labelText(QFileDialog::LookIn);
        // Closes the dialog as a cancel would, which lets Button1Click return. The texts were
        // copied before, so the checks do not depend on the dialog any more.
        shown->reject();
    });
    form.Button1Click();
    EXPECT_TRUE(buttons.contains(QStringLiteral("＜選択実行＞"))) << buttons.join(u' ').toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("＜キャンセル＞"))) << buttons.join(u' ').toStdString();
    EXPECT_NE(lookIn, QStringLiteral("Look in:"));
}

TEST_F(DesktopForm, FilesDroppedOnTheListAreSelected)
{
    TempFolder files;
    files.write("b.jpg", "x");
    files.write("a.png", "x");
    QMimeData data;
    // The form in which file managers hand over files: one address per line, each ended by CR LF.
    // The order of the lines matters here, as a.png must be the last one.
    data.setData(QStringLiteral("text/uri-list"),
                 QByteArray::fromStdString("file://" + files.path("b.jpg") + "\r\nfile://"
                                           + files.path("a.png") + "\r\n"));
    QWidget* viewport = form->ListBox1->viewport();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Sent to the viewport and not to the list box, because in a scrolling view the viewport is
    // the widget that receives the drag events.
    QCoreApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);

    // Both files are taken, and their folder becomes the source folder. The jpg beside the png
    // brings exactly one message, about mixed extensions.
    EXPECT_EQ(state().FileCount, 2);
    EXPECT_EQ(state().SourceFolder, files.folder());
    EXPECT_EQ(form->Memo1->firstLine(), "a.pn"); // the last dropped file proposes
    ASSERT_EQ(boxes.texts(), std::vector<std::string>{"拡張子の異なるファイルが混在しています。"});
}

TEST_F(DesktopForm, DroppedWebAddressesAreRefusedAndTheListStays)
{
    // The address is well formed but is no local file. The refusal shows as one warning, and the
    // count of files stays at 0.
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), "https://example.org/a.jpg\r\n");
    // A drag always enters before it drops; Qt delivers the drop to the widget
    // that took the entering drag.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form->ListBox1->viewport(), &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form->ListBox1->viewport(), &drop);
    EXPECT_EQ(state().FileCount, 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, platform::MsgKind::Warning);
}

// Every state of the main window, reached as the user reaches it, with the help
// context it leaves: each must have a page of its own in the manual.
TEST_F(DesktopForm, EveryHelpContextTheWindowSetsHasItsOwnPage)
{
    TempFolder files;
    files.write("a.jpg", "x");
    // A set, because several states may share a context and what matters is which ones occur. It
    // starts with the context the window has before anything is touched.
    std::set<int> contexts{form->helpContext()};
    const auto note = [&] { contexts.insert(form->helpContext()); };
    // The modes are triggered one after the other with CopyC1 last, so the confirmation choices
    // below are gone through in that mode.
    for (QAction* mode : {form->CopyC2, form->MoveM1, form->DeleteD1, form->CopyC1}) {
        mode->trigger();
        note();
    }
    for (QAction* confirm : {form->N1, form->T1, form->E2}) {
        confirm->trigger();
        note();
    }
    // Counts down so that the first item is the last one clicked, and the group ends with it
    // selected.
    for (int item = form->RadioGroup1->count() - 1; item >= 0; --item) {
        QTest::mouseClick(form->RadioGroup1->button(item), Qt::LeftButton);
        note();
    }
    // A file is selected before the sort buttons are clicked, so their contexts are those of a
    // window with a filled list. The assertion makes sure the selection really took place.
    form->selectGivenFiles({files.path("a.jpg")});
    ASSERT_EQ(state().FileCount, 1);
    note();
    for (int item = form->RadioGroup2->count() - 1; item >= 0; --item) {
        QTest::mouseClick(form->RadioGroup2->button(item), Qt::LeftButton);
        note();
    }
    // Compared as a whole set: a context that is never reached fails here just as a new one
    // without a place in the list does.
    EXPECT_EQ(contexts, (std::set<int>{1, 2, 3, 4, 5, 6}));

    ui::ManualHelpViewer viewer;
    std::set<QString> pages;
    // Looks at each context from both sides: the page helpPageForContext names, and the page the
    // viewer really opens for it. The contents page as an answer means that the context has no
    // page of its own.
    for (int context : contexts) {
        const QString page = ui::helpPageForContext(context);
        EXPECT_NE(page, ui::kManualContents) << "context " << context << " has no page";
        EXPECT_TRUE(ui::manualPages().contains(page)) << page.toStdString();
        viewer.showContext(context);
        ASSERT_NE(viewer.window(), nullptr);
        EXPECT_EQ(viewer.window()->currentPage(), page);
        EXPECT_FALSE(viewer.window()->currentTitle().isEmpty()) << page.toStdString();
        // The lower limit of 200 characters catches a page that opens but has next to nothing on
        // it.
        EXPECT_GT(viewer.window()->browser()->toPlainText().size(), 200) << page.toStdString();
        pages.insert(page);
    }
    // Delete and the time stamps share context 5; every other state has a page alone.
    EXPECT_EQ(pages.size(), contexts.size());
    viewer.showContents();
    EXPECT_EQ(viewer.window()->currentPage(), ui::kManualContents);
}

TEST(Manual, EveryPageIsThereAndEveryLinkLeadsToAPage)
{
    const QStringList pages = ui::manualPages();
    // Captures the target up to a closing quote or a "#", so href="copy.html#top" gives copy.html.
    // A link that begins with "#" stays inside its page and is not matched.
    const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)"));
    for (const QString& page : pages) {
        QFile file(QStringLiteral(":/manual/") + page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
        const QString html = QString::fromUtf8(file.readAll());
        // Every captured target must be a resource under :/manual/, so a link to an address
        // outside the manual would fail as well.
        for (auto match = link.globalMatch(html); match.hasNext();) {
            const QString target = match.next().captured(1);
            EXPECT_TRUE(QFile::exists(QStringLiteral(":/manual/") + target))
                << page.toStdString() << " -> " << target.toStdString();
        }
        // The contents page leads to every other page.
        if (page == ui::kManualContents) {
            // The closing quote is left out of the searched text, so a link to a place within the
            // other page also counts as leading to it.
            for (const QString& other : pages)
                EXPECT_TRUE(other == page || html.contains(QStringLiteral("href=\"") + other))
                    << other.toStdString();
        }
    }
}

TEST(Manual, LinksBackForwardAndSearchWork)
{
    // A new window opens on the contents page with no history behind it, so there is nothing to go
    // back to.
    ui::HelpWindow window;
    EXPECT_EQ(window.currentPage(), ui::kManualContents);
    EXPECT_FALSE(window.backButton()->isEnabled());

    // Setting the source goes through the browser's history as a click on a link does. currentPage
    // gives the bare file name, without the qrc path.
    window.browser()->setSource(QUrl(QStringLiteral("qrc:/manual/copy.html"))); // a followed link
    EXPECT_EQ(window.currentPage(), QStringLiteral("copy.html"));
    EXPECT_TRUE(window.backButton()->isEnabled());
    // Going back must keep the page that was left, or the forward button would have nowhere to
    // lead.
    QTest::mouseClick(window.backButton(), Qt::LeftButton);
    EXPECT_EQ(window.currentPage(), ui::kManualContents);
    EXPECT_TRUE(window.forwardButton()->isEnabled());
    QTest::mouseClick(window.forwardButton(), Qt::LeftButton);
    EXPECT_EQ(window.currentPage(), QStringLiteral("copy.html"));

    // The search keeps only the pages that hold the words and marks them.
    window.search(QStringLiteral("ごみ箱"));
    QStringList found;
    // The file name of a page is kept under Qt::UserRole, apart from the text the list shows, so
    // the check does not depend on the titles.
    for (int row = 0; row < window.pageList()->count(); ++row)
        found << window.pageList()->item(row)->data(Qt::UserRole).toString();
    EXPECT_EQ(found, (QStringList{QStringLiteral("delete.html"), QStringLiteral("safety.html")}));
    // The page is opened after the search, and the words are marked in it all the same. The extra
    // selections are the marks, and the cursor itself has one of the matches selected.
    window.showPage(QStringLiteral("delete.html"));
    EXPECT_FALSE(window.browser()->extraSelections().isEmpty());
    EXPECT_EQ(window.browser()->textCursor().selectedText(), QStringLiteral("ごみ箱"));

    // An empty search takes the filter away, so the list holds all the pages again.
    window.search(QString());
    EXPECT_EQ(window.pageList()->count(), ui::manualPages().size());
}

} // namespace
} // namespace tarnvell::test
