/*
 * Exercises QtOpenFileDialog end to end: its captions, filter rows, listing, keyboard selection,
 * sizing and returned paths. Each test hands a lambda to executeWith, which queues it and then
 * blocks in Execute until the dialog closes. The lambda works on the live widgets and often copies
 * what it sees into locals captured by reference, so that the test body can check them afterwards.
 * Because the folder loads in the background, steps that depend on its rows call listed first,
 * sometimes only for the wait.
 */
#include "ui/dialogs/QtOpenFileDialog.h"
#include "platform/LocaleFormats.h"
#include "support/TestEnvironment.h"
#include "ui/Desktop.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QScreen>
#include <QTreeView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace {

using tarnvell::platform::DialogButton;
using tarnvell::platform::QtOpenFileDialog;
using tarnvell::test::TempFolder;

// Paths arrive as std::string bytes, and decodeName turns them into a QString using the platform's
// file name encoding.
QString decoded(const std::string& bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// The real dialog over a folder of sample files, driven from inside its own
// modal loop: each test's steps run once the dialog is on screen.
class QtDialogFixture : public ::testing::Test {
protected:
    QtDialogFixture() : dialog(&window)
    {
        // The mixed-case extensions and the name without one are what the filter and type tests
        // rely on. A name added here must also go into the expected sets of the tests that list or
        // select everything.
        for (const char* name : {"a.JPG", "b.jpg", "README", "c.png", "scan.pdd", "d.Pdd"})
            temp.write(name, "x");
        temp.makeDir("sub");
    }

    // Runs steps while the dialog is shown, then returns what Execute returned.
    bool executeWith(std::function<void(QFileDialog&)> steps)
    {
        // The captions and folder are set from the on-show callback because shownDialog is needed
        // to change the directory.
        dialog.setOnShow([this] {
            dialog.setButtonText(DialogButton::Accept, "＜選択実行＞");
            dialog.setButtonText(DialogButton::Reject, "＜キャンセル＞");
            dialog.shownDialog()->setDirectory(decoded(temp.folder()));
        });
        // A zero timer fires only when an event loop runs, so the steps wait for the loop inside
        // Execute. Queuing it after Execute would be too late, since that call blocks.
        QTimer::singleShot(0, &window, [this, steps] {
            QFileDialog* shown = dialog.shownDialog();
            if (!shown)
                return;
            steps(*shown);
            // Steps that accepted or rejected the dialog have hidden it already, and their result
            // stands. Otherwise this ends the modal loop, also when an ASSERT failed, since that
            // returns from the lambda alone; without it Execute would go on waiting.
            if (shown->isVisible())
                shown->reject();
        });
        return dialog.Execute();
    }

    // The names the dialog lists in its folder under the current filter row.
    static std::set<QString> listed(QFileDialog& shown, const QString& folder)
    {
        QFileSystemModel* model = shown.findChild<QFileSystemModel*>();
        const QModelIndex root = model->index(folder);
        // The model reads the folder asynchronously, so its row count starts at zero. A nonzero
        // count shows only that some rows are present, perhaps from before a filter change, and
        // the extra 50 ms lets the rest settle.
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) > 0; }, 5000));
        QTest::qWait(50);
        std::set<QString> names;
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QModelIndex index = model->index(row, 0, root);
            // Folders are left out, so "sub" does not appear in the expected sets.
            if (!model->isDir(index))
                names.insert(model->fileName(index));
        }
        return names;
    }

    // Members are built in this order and destroyed in reverse: the dialog takes a pointer to
    // window, so window must be declared before it.
    TempFolder temp;
    QWidget window;
    QtOpenFileDialog dialog;
};

TEST_F(QtDialogFixture, ShowsTheTitleRowsButtonsAndSizing)
{
    QStringList rows;
    QString title;
    QString accept;
    QString reject;
    bool grip = false;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    executeWith([&](QFileDialog& shown) {
        title = shown.windowTitle();
        rows = shown.nameFilters();
        accept = shown.labelText(QFileDialog::Accept);
        reject = shown.labelText(QFileDialog::Reject);
        grip = shown.isSizeGripEnabled();
        mode = shown.fileMode();
        EXPECT_EQ(shown.selectedNameFilter(), "All Files(*.*)");
        // The tests reach inside the dialog with findChild, which works only on Qt's own widgets
        // and not on a native dialog.
        EXPECT_TRUE(shown.testOption(QFileDialog::DontUseNativeDialog));
        // A minimum width below the maximum means the user can resize the dialog.
        EXPECT_LT(shown.minimumWidth(), shown.maximumWidth());
    });
    EXPECT_EQ(title, "ファイル選択（複数可）");
    // This stops the test on a wrong count, before rows[10] is read.
    ASSERT_EQ(rows.size(), 14);
    EXPECT_EQ(rows.front(), "All Files(*.*)");
    EXPECT_EQ(rows[10], "Adobe PhotDeluxe(*.pdd)");
    EXPECT_EQ(rows.back(), "PhotMagic(*.ppf)");
    EXPECT_EQ(accept, "＜選択実行＞");
    EXPECT_EQ(reject, "＜キャンセル＞");
    EXPECT_TRUE(grip);
    EXPECT_EQ(mode, QFileDialog::ExistingFiles);
}

TEST_F(QtDialogFixture, RowsMatchWithoutRegardToCaseAndAllFilesMeansAll)
{
    std::set<QString> all;
    std::set<QString> jpg;
    std::set<QString> pdd;
    // chopped(1) drops the trailing separator, so "/tmp/x/" becomes "/tmp/x", the form given to
    // the model's index lookup.
    const QString folder = decoded(temp.folder()).chopped(1);
    executeWith([&](QFileDialog& shown) {
        all = listed(shown, folder);
        auto* combo = shown.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt reserves for a user's choice and which
        // QFileDialog listens to for its filter. The signal is therefore sent by hand.
        emit combo->activated(1);
        jpg = listed(shown, folder);
        // Rows count from zero, so 10 is the *.pdd row checked in the test above.
        combo->setCurrentIndex(10);
        emit combo->activated(10);
        pdd = listed(shown, folder);
    });
    EXPECT_EQ(all, (std::set<QString>{"a.JPG", "b.jpg", "README", "c.png", "scan.pdd", "d.Pdd"}));
    EXPECT_EQ(jpg, (std::set<QString>{"a.JPG", "b.jpg"}));
    EXPECT_EQ(pdd, (std::set<QString>{"scan.pdd", "d.Pdd"}));
}

TEST_F(QtDialogFixture, ReturnsTheChosenFilesAsFullPaths)
{
    const bool confirmed = executeWith([&](QFileDialog& shown) {
        listed(shown, decoded(temp.folder()).chopped(1));
        auto* edit = shown.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        // With several files allowed, the name box takes a list of names, each in quotes.
        edit->setText("\"b.jpg\" \"README\"");
        // accept is protected in QFileDialog but public in QDialog, hence the cast. It is virtual,
        // so QFileDialog's version still runs.
        static_cast<QDialog&>(shown).accept(); // the OK button
    });
    ASSERT_TRUE(confirmed);
    std::vector<std::string> files = dialog.Files();
    // Both lists are sorted because the order of the returned files is not part of the check.
    std::sort(files.begin(), files.end());
    std::vector<std::string> expected{temp.path("README"), temp.path("b.jpg")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
}

// Ctrl+A in the file list then Enter takes every file it shows; the folder
// among them is not chosen (nor opened).
TEST_F(QtDialogFixture, CtrlAThenEnterSelectsEveryShownFile)
{
    const bool confirmed = executeWith([&](QFileDialog& shown) {
        listed(shown, decoded(temp.folder()).chopped(1));
        QAbstractItemView* view = nullptr;
        // The dialog holds a detail view and a list view, and the keys must go to the one on
        // screen.
        for (const char* name : {"treeView", "listView"}) {
            auto* one = shown.findChild<QAbstractItemView*>(QString::fromLatin1(name));
            if (one != nullptr && one->isVisible())
                view = one;
        }
        ASSERT_NE(view, nullptr);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Return);
    });
    ASSERT_TRUE(confirmed);
    std::vector<std::string> files = dialog.Files();
    std::sort(files.begin(), files.end());
    std::vector<std::string> expected;
    for (const char* name : {"a.JPG", "b.jpg", "README", "c.png", "scan.pdd", "d.Pdd"})
        expected.push_back(temp.path(name));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
}

// The dialog opens showing its columns whole, says everything in Japanese,
// and its OK button keeps the program's caption whatever is typed or picked.
TEST_F(QtDialogFixture, OpensWithWholeColumnsInJapaneseAndKeepsItsCaption)
{
    // Qt's own texts in Japanese, as the program's start installs them.
    ASSERT_TRUE(tarnvell::ui::installQtTranslations());
    const QString folder = decoded(temp.folder()).chopped(1);
    executeWith([&](QFileDialog& shown) {
        listed(shown, folder);
        // The lower bound shrinks with the screen: 1920 available pixels require 900, while 800
        // require 776.
        EXPECT_GE(shown.width(), std::min(900, shown.screen()->availableGeometry().width() - 24));
        EXPECT_GE(shown.height(), std::min(560, shown.screen()->availableGeometry().height() - 64));

        auto* details = shown.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(details, nullptr);
        QAbstractItemModel* model = details->model();
        // Root comes from the view itself, as an index is valid only with the model that made it,
        // and the view's model may differ from the one listed uses.
        const QModelIndex root = details->rootIndex();
        std::map<QString, QString> types;
        for (int row = 0; row < model->rowCount(root); ++row)
            types[model->index(row, 0, root).data().toString()] =
                model->index(row, 2, root).data().toString();
        EXPECT_EQ(types["sub"], "フォルダー");
        EXPECT_EQ(types["a.JPG"], "JPG ファイル");
        EXPECT_EQ(types["README"], "ファイル");
        // Dates as the program's windows write them, whatever Qt's locale.
        for (int row = 0; row < model->rowCount(root); ++row) {
            if (model->index(row, 0, root).data().toString() != "README")
                continue;
            const QDateTime modified = QFileInfo(folder + "/README").lastModified();
            EXPECT_EQ(model->index(row, 3, root).data().toString().toStdString(),
                      tarnvell::platform::DateToStr(modified) + " "
                          + tarnvell::platform::TimeToStr(modified));
        }
        // Size, type and date: each column as wide as its widest entry.
        for (int column = 1; column < 4; ++column) {
            for (int row = 0; row < model->rowCount(root); ++row) {
                const QString text = model->index(row, column, root).data().toString();
                // The comparison is strict: a column exactly as wide as its text would fail, as
                // there would be no room for padding.
                EXPECT_GT(details->columnWidth(column), details->fontMetrics().horizontalAdvance(text))
                    << text.toStdString();
            }
        }
        // The column heads, labels and buttons in Japanese.
        for (int column = 0; column < 4; ++column) {
            const QString head = model->headerData(column, Qt::Horizontal).toString();
            // One character beyond ASCII is enough, so an English head such as "Size" fails while
            // the exact Japanese wording stays free.
            EXPECT_TRUE(std::any_of(head.begin(), head.end(), [](QChar c) { return c.unicode() > 0x7f; }))
                << head.toStdString();
        }
        for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
            const QString text = shown.findChild<QLabel*>(QString::fromLatin1(name))->text();
            EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x7f; }))
                << text.toStdString();
        }

        auto* edit = shown.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        // Typing, clearing and then selecting a folder are moments when QFileDialog refreshes its
        // accept button, so the caption is checked after them.
        edit->setText("b.jpg");
        edit->clear();
        EXPECT_EQ(shown.labelText(QFileDialog::Accept), "＜選択実行＞");
        // Row 0 is expected to be the folder, which relies on folders sorting ahead of files.
        const QModelIndex sub = details->model()->index(0, 0, root);
        details->selectionModel()->setCurrentIndex(sub, QItemSelectionModel::ClearAndSelect);
        EXPECT_EQ(shown.labelText(QFileDialog::Accept), "＜選択実行＞");
    });
}

TEST_F(QtDialogFixture, CancelReturnsFalseAndNoFiles)
{
    // The steps close the dialog themselves, so the fixture's own reject is skipped.
    const bool confirmed = executeWith([](QFileDialog& shown) { shown.reject(); });
    EXPECT_FALSE(confirmed);
    EXPECT_TRUE(dialog.Files().empty());
}

} // namespace
