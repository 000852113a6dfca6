#include "ui/dialogs/QtOpenFileDialog.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <set>

namespace {

using tarnvell::platform::DialogButton;
using tarnvell::platform::QtOpenFileDialog;
using tarnvell::test::TempFolder;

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
        for (const char* name : {"a.JPG", "b.jpg", "README", "c.png", "scan.pdd", "d.Pdd"})
            temp.write(name, "x");
        temp.makeDir("sub");
    }

    // Runs steps while the dialog is shown, then returns what Execute returned.
    bool executeWith(std::function<void(QFileDialog&)> steps)
    {
        dialog.setOnShow([this] {
            dialog.setButtonText(DialogButton::Accept, "＜選択実行＞");
            dialog.setButtonText(DialogButton::Reject, "＜キャンセル＞");
            dialog.shownDialog()->setDirectory(decoded(temp.folder()));
        });
        QTimer::singleShot(0, &window, [this, steps] {
            QFileDialog* shown = dialog.shownDialog();
            if (!shown)
                return;
            steps(*shown);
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
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) > 0; }, 5000));
        QTest::qWait(50);
        std::set<QString> names;
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QModelIndex index = model->index(row, 0, root);
            if (!model->isDir(index))
                names.insert(model->fileName(index));
        }
        return names;
    }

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
        EXPECT_TRUE(shown.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_LT(shown.minimumWidth(), shown.maximumWidth());
    });
    EXPECT_EQ(title, "ファイル選択（複数可）");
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
    const QString folder = decoded(temp.folder()).chopped(1);
    executeWith([&](QFileDialog& shown) {
        all = listed(shown, folder);
        auto* combo = shown.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        jpg = listed(shown, folder);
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
        edit->setText("\"b.jpg\" \"README\"");
        static_cast<QDialog&>(shown).accept(); // the OK button
    });
    ASSERT_TRUE(confirmed);
    std::vector<std::string> files = dialog.Files();
    std::sort(files.begin(), files.end());
    std::vector<std::string> expected{temp.path("README"), temp.path("b.jpg")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
}

TEST_F(QtDialogFixture, CancelReturnsFalseAndNoFiles)
{
    const bool confirmed = executeWith([](QFileDialog& shown) { shown.reject(); });
    EXPECT_FALSE(confirmed);
    EXPECT_TRUE(dialog.Files().empty());
}

} // namespace
