// The main window for the keyboard and the eye: every tab stop looks different
// with the focus, Enter presses a focused button, the small arrows are drawn
// dark enough to read, and list rows are as tall as their text.
#include "Form1Fixture.h"
#include "support/TestEnvironment.h"

#include "ui/Dispmsg.h"
#include "ui/controls/EditField.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/MemoField.h"
#include "ui/controls/ScrollBarControl.h"
#include "ui/controls/UpDownControl.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>

namespace tarnvell::test {
namespace {

class KeyboardAndEye : public Form1Fixture {
protected:
    KeyboardAndEye()
    {
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    QImage look(QWidget* widget) const { return widget->grab().toImage(); }

    void focus(QWidget* widget)
    {
        widget->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(widget->hasFocus());
    }
};

// Darker than mid grey: a colour that reads on the light grey of the buttons.
bool isDark(const QColor& colour)
{
    return colour.lightness() < 80;
}

TEST_F(KeyboardAndEye, EveryTabStopShowsThatItHasTheFocus)
{
    const std::pair<QWidget*, const char*> stops[] = {
        {form->UpDown1, "UpDown1"},       {form->Memo4, "Memo4"},
        {form->Memo7, "Memo7"},           {form->ScrollBar1, "ScrollBar1"},
        {form->ScrollBar2, "ScrollBar2"}, {form->Memo1, "Memo1"},
        {form->Memo3, "Memo3"}};
    for (const auto& [widget, name] : stops) {
        SCOPED_TRACE(name);
        focus(form->Button1);
        const QImage without = look(widget);
        focus(widget);
        const QImage with = look(widget);
        EXPECT_NE(with, without);
    }
}

TEST_F(KeyboardAndEye, TheTabKeyReachesTheSpinnerFieldsAndScrollBarsInOrder)
{
    focus(form->Memo3);
    QWidget* const expected[] = {form->UpDown1, form->Memo4, form->Memo7, form->ScrollBar1,
                                 form->ScrollBar2};
    for (QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
}

TEST_F(KeyboardAndEye, EnterOnAFocusedButtonPressesIt)
{
    TempFolder files;
    files.write("a.jpg", "a");
    form->ListBox1->entries().add("a.jpg");
    state().FileCount = 1;
    state().SourceFolder = files.folder();
    form->setFirstLine(core::Field::FileCount, "1");
    ASSERT_TRUE(form->Button3->isEnabled());
    boxes.answers({platform::MsgResult::No, platform::MsgResult::No});

    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        focus(form->Button3);
        QTest::keyClick(form->Button3, key);
    }
    ASSERT_EQ(boxes.texts().size(), 2u); // the batch question, once for each key
    EXPECT_EQ(boxes.texts()[0], "1ファイルの名前を変更します。");
    EXPECT_TRUE(exists(files.path("a.jpg")));

    // The information window's buttons too.
    std::string command = "none";
    ui::TForm3 form3([&](const std::string& text) { command = text; });
    form3.show();
    QTest::keyClick(form3.Button2, Qt::Key_Return);
    EXPECT_EQ(command, "2");
    EXPECT_FALSE(form3.isVisible());
}

TEST_F(KeyboardAndEye, SpinnerAndScrollBarArrowsAreDrawnDark)
{
    for (QToolButton* arrow : {form->UpDown1->upButton(), form->UpDown1->downButton()}) {
        const QImage image = look(arrow);
        EXPECT_TRUE(isDark(image.pixelColor(image.width() / 2, image.height() / 2)));
    }
    for (ui::ScrollBarControl* bar : {form->ScrollBar1, form->ScrollBar2}) {
        SCOPED_TRACE(bar->objectName().toStdString());
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Horizontal;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->value();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.subControls = QStyle::SC_All;
        const QImage image = look(bar);
        for (QStyle::SubControl button : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
            const QRect rect =
                bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, button, bar);
            ASSERT_FALSE(rect.isEmpty());
            EXPECT_TRUE(isDark(image.pixelColor(rect.center())));
        }
    }
}

TEST_F(KeyboardAndEye, ListRowsAreAsTallAsTheirText)
{
    for (const char* name : {"gyp_jpq.jpg", "夏休み北海道旅行_01.jpg", "IMG_0103.JPG"})
        form->ListBox1->entries().add(name);
    const int textHeight = QFontMetrics(form->ListBox1->font()).height();
    for (int row = 0; row < form->ListBox1->entries().count(); ++row) {
        const QRect rect = form->ListBox1->entryRect(row);
        EXPECT_GT(rect.height(), textHeight) << row;
        if (row > 0) {
            const QRect above =
                form->ListBox1->entryRect(row - 1);
            EXPECT_GE(rect.top(), above.bottom() + 1);
        }
    }
}

} // namespace
} // namespace tarnvell::test
