// The real message boxes: titles, button labels, default button and Escape,
// answered by pressing keys on the box while it is open.
#include "ui/dialogs/WidgetMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace tarnvell::test {
namespace {

using platform::MsgButtons;
using platform::MsgKind;
using platform::MsgResult;

// Opens real modal message boxes and answers them from a timer that fires inside the box's own
// event loop. pressOnNextBox has to be called before the box opens, because the call that opens it
// returns only once it is answered; what the box showed is handed back through a SeenBox. The
// parameterised test covers the question boxes row by row, and the plain tests cover the simple
// boxes and the conversion of line breaks.
struct BoxCase {
    const char* name;
    MsgKind kind;
    MsgButtons buttons;
    Qt::Key key;
    const char* title;
    QStringList labels; // in the order the buttons were added
    MsgResult result;
};

struct SeenBox {
    QString title;
    QString text;
    QStringList labels;
};

// Presses the key on the next modal box once it is open, noting what it showed.
void pressOnNextBox(Qt::Key key, SeenBox& seen)
{
    // The zero timer waits for an event loop to turn, which is the box's own. The reference to
    // seen must stay valid until then. If no message box is active at that moment nothing is noted
    // or pressed, and there is no second try.
    QTimer::singleShot(0, [key, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        seen.title = box->windowTitle();
        seen.text = box->text();
        for (QAbstractButton* button : box->buttons())
            seen.labels << button->text();
        // Sent to the box and not to a button, so the box itself has to choose its default or its
        // Escape button.
        QTest::keyClick(box, key);
    });
}

class WidgetMessageBoxesTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(WidgetMessageBoxesTest, AnswersWithTheDefaultButtonOrEscape)
{
    const BoxCase& c = GetParam();
    platform::WidgetMessageBoxes boxes("Tarnvell");
    SeenBox seen;
    pressOnNextBox(c.key, seen);

    const MsgResult result = boxes.MessageDlg("a\n\rb", c.kind, c.buttons, 0);

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(seen.title, c.title);
    EXPECT_EQ(seen.text, "a\nb");
    // Both lists are sorted because the layout order of buttons depends on the platform's style;
    // only the set of labels is compared.
    QStringList labels = seen.labels;
    labels.sort();
    QStringList expected = c.labels;
    expected.sort();
    EXPECT_EQ(labels, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, WidgetMessageBoxesTest,
    ::testing::Values(
        BoxCase{"YesNoEnterIsYes", MsgKind::Information, MsgButtons::YesNo, Qt::Key_Return, "情報",
                {"はい(&Y)", "いいえ(&N)"}, MsgResult::Yes},
        BoxCase{"YesNoEscapeIsNo", MsgKind::Information, MsgButtons::YesNo, Qt::Key_Escape, "情報",
                {"はい(&Y)", "いいえ(&N)"}, MsgResult::No},
        BoxCase{"NoOkEnterIsOk", MsgKind::Confirmation, MsgButtons::NoOk, Qt::Key_Return, "確認",
                {"いいえ(&N)", "OK"}, MsgResult::Ok},
        BoxCase{"NoOkEscapeIsNo", MsgKind::Confirmation, MsgButtons::NoOk, Qt::Key_Escape, "確認",
                {"いいえ(&N)", "OK"}, MsgResult::No},
        BoxCase{"OkEscapeIsOk", MsgKind::Warning, MsgButtons::Ok, Qt::Key_Escape, "警告", {"OK"},
                MsgResult::Ok}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(WidgetMessageBoxesPlainTest, PlainAndErrorBoxesCarryTheProgramsNameAndOk)
{
    platform::WidgetMessageBoxes boxes("Tarnvell");
    SeenBox plain;
    pressOnNextBox(Qt::Key_Return, plain);
    boxes.ShowMessage("コピー先のホルダーを指定してください。");
    EXPECT_EQ(plain.title, "Tarnvell");
    EXPECT_EQ(plain.text, "コピー先のホルダーを指定してください。");
    EXPECT_EQ(plain.labels, QStringList{"OK"});

    // A fresh SeenBox, since labels are appended and the OK of the first box would otherwise be
    // counted again.
    SeenBox error;
    pressOnNextBox(Qt::Key_Escape, error);
    boxes.ShowError("'0x' は整数ではありません");
    EXPECT_EQ(error.title, "Tarnvell");
    EXPECT_EQ(error.text, "'0x' は整数ではありません");
    EXPECT_EQ(error.labels, QStringList{"OK"});
}

TEST(WidgetMessageBoxesPlainTest, LineBreakPairsShowAsOneBreakAndNamesKeepTheirBytes)
{
    EXPECT_EQ(platform::messageDisplayText("名変失敗\n\r/a/b\n\r=> /a/c"), "名変失敗\n/a/b\n=> /a/c");
    EXPECT_EQ(platform::messageDisplayText("/x/\r\n を作成しました。"), "/x/\n を作成しました。");
    // The byte 0xff cannot occur in UTF-8, so such a name has to go through the decoding Qt uses
    // for file names to match what Qt shows elsewhere.
    EXPECT_EQ(platform::messageDisplayText("\xff.jpg"), QFile::decodeName("\xff.jpg"));
}

} // namespace
} // namespace tarnvell::test
