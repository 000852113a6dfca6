// The manual calls things by the names the screen shows: every menu item and
// caption it names in 「」 is found, with that very text, in the program's
// windows in one of their states. Messages it quotes are marked as such
// (class "msg"), as are other programs' texts (class "other").
#include "Form1Fixture.h"

#include "support/TestEnvironment.h"
#include "ui/Dispmsg.h"
#include "ui/Getdir.h"
#include "ui/HelpWindow.h"
#include "ui/ProgressDisplay.h"
#include "ui/ResultsWindow.h"
#include "ui/RunSupport.h"
#include "ui/controls/RadioGroup.h"
#include "ui/dialogs/QtOpenFileDialog.h"
#include "doubles/ScriptedVolumes.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>

#include <algorithm>
#include <set>

namespace tarnvell::test {
namespace {

// A caption as the screen shows it: access markers drawn as an underline.
QString asShown(QString text)
{
    text.replace(QRegularExpression(QStringLiteral("&(?!&)")), QString());
    text.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return text.trimmed();
}

void collect(const QWidget& window, std::set<QString>& shown)
{
    shown.insert(asShown(window.windowTitle()));
    for (const QLabel* label : window.findChildren<QLabel*>())
        shown.insert(asShown(label->text()));
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        shown.insert(asShown(button->text()));
    for (const QGroupBox* group : window.findChildren<QGroupBox*>())
        shown.insert(asShown(group->title()));
    for (const QMenu* menu : window.findChildren<QMenu*>()) {
        shown.insert(asShown(menu->title()));
        for (const QAction* item : menu->actions())
            shown.insert(asShown(item->text()));
    }
}

// Every name the manual puts in 「」 outside quoted messages and other programs' texts.
std::set<QString> namesInManual(QStringList& rawMarkers)
{
    std::set<QString> names;
    const QRegularExpression quoted(QStringLiteral("<span class=\"(msg|other)\">.*?</span>"),
                                    QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression name(QStringLiteral("「([^」]+)」"));
    const QRegularExpression marker(QStringLiteral("\\(&[A-Za-z]\\)"));
    for (const QString& page : ui::manualPages()) {
        QFile file(QStringLiteral(":/manual/") + page);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString html = QString::fromUtf8(file.readAll());
        const QString text = QTextDocumentFragment::fromHtml(html).toPlainText();
        if (text.contains(marker))
            rawMarkers << page;
        // Read from the source: rendering would turn the full-width spaces of
        // a caption such as 除　外 into plain ones.
        QString named = html;
        named.remove(quoted);
        for (auto match = name.globalMatch(named); match.hasNext();) {
            QString caption = match.next().captured(1);
            caption.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
            caption.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
            caption.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            names.insert(page + QLatin1Char('\t') + caption);
        }
    }
    return names;
}

TEST(ManualNames, EveryMenuItemAndCaptionTheManualNamesIsOnTheScreenWithThatText)
{
    platform::ScriptedMessageBoxes boxes;
    platform::RecordingHelpViewer help;
    FixedClock clock(localTime(2024, 5, 6, 7, 8, 9));
    TempFolder state{TempFolder::InMemory};
    ui::TForm1 form(boxes, help, clock);
    ui::RunSupport support(form, boxes, QString::fromStdString(state.path("journal.sqlite")));
    platform::ScriptedVolumes volumes({"/"}, "/");
    ui::TForm2 form2(form, volumes, boxes);
    ui::TForm3 form3([](const std::string&) {}, &form);
    ui::HelpWindow helpWindow;

    std::set<QString> shown;
    // Every mode, confirmation and time stamp choice, as each changes captions.
    for (QAction* mode : {form.CopyC1, form.CopyC2, form.MoveM1, form.DeleteD1}) {
        mode->trigger();
        for (int item = 0; item < form.RadioGroup1->count(); ++item) {
            form.RadioGroup1->button(item)->click();
            for (QAction* confirm : {form.N1, form.T1, form.E2}) {
                confirm->trigger();
                collect(form, shown);
            }
        }
    }
    support.planClick();
    ASSERT_NE(support.planWindow(), nullptr);
    for (const QWidget* window : std::initializer_list<const QWidget*>{
             &form2, &form3, &helpWindow, &support.progress(), &support.results(),
             support.planWindow()})
        collect(*window, shown);
    // The file dialog as the program shows it.
    platform::QtOpenFileDialog dialog(&form);
    form.setOpenDialog(dialog);
    QTimer::singleShot(0, [&] {
        if (QFileDialog* open = dialog.shownDialog()) {
            collect(*open, shown);
            open->reject();
        }
    });
    form.Button1Click();

    QStringList rawMarkers;
    const std::set<QString> named = namesInManual(rawMarkers);
    EXPECT_TRUE(rawMarkers.isEmpty()) << "access markers shown raw: "
                                      << rawMarkers.join(u' ').toStdString();
    ASSERT_GT(named.size(), 40u);
    for (const QString& entry : named) {
        const QString caption = entry.section(QLatin1Char('\t'), 1);
        EXPECT_TRUE(shown.count(caption) == 1) << entry.toStdString() << " is not on the screen";
    }
    // The items of the file menu, undo and results among them, are named.
    for (const char* item :
         {"選択(S)", "実行予定(P)...", "元に戻す(U)", "実行結果(R)...", "終了(X)", "中止"}) {
        const bool found = std::any_of(named.begin(), named.end(), [&](const QString& entry) {
            return entry.section(QLatin1Char('\t'), 1) == QString::fromUtf8(item);
        });
        EXPECT_TRUE(found) << item << " is not in the manual";
    }
}

} // namespace
} // namespace tarnvell::test
