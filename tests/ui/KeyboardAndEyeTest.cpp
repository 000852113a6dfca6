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
#include <QHelpEvent>
#include <QLabel>
#include <QGroupBox>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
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

// A name too long for the list gives up the middle of its stem: its start, its
// last characters (the number) and its extension stay, and the whole name is
// the entry's tooltip. A name that fits is drawn whole, with the list's hint.
TEST_F(KeyboardAndEye, ALongNameIsCutInItsMiddleKeepingItsExtensionAndShowsWholeAsItsTooltip)
{
    enum Fit { Whole, Cut, Either };
    struct Case {
        const char* name;
        Fit fit;
        const char* keeps; // the end that is always drawn
    };
    const Case cases[] = {
        {"MOV_0001.MP4", Either, "1.MP4"},
        {"夏休み北海道旅行_家族写真_0017.jpg", Cut, "7.jpg"},
        {"IMG_20240506_070809_HDR_BURST_0042.jpeg", Cut, "2.jpeg"},
        {"no_extension_but_a_rather_long_name", Cut, "e"},
        {"a.jpg", Whole, "a.jpg"},
        {"IMG_20240506_070801_HDR.jpg", Cut, "_HDR.jpg"},
        {"IMG_20240506_070802_HDR.jpg", Cut, "_HDR.jpg"},
    };
    // Enough entries for the vertical scroll bar, which takes width from the rows.
    for (int i = 0; i < 60; ++i)
        form->ListBox1->entries().add("zz" + std::to_string(100 + i) + ".jpg");
    for (const Case& c : cases)
        form->ListBox1->entries().add(c.name);
    QApplication::processEvents();
    ASSERT_TRUE(form->ListBox1->verticalScrollBar()->isVisible());

    const QFontMetrics metrics(form->ListBox1->font());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        const std::vector<std::string>& items = form->ListBox1->entries().items();
        const int row = static_cast<int>(
            std::find(items.begin(), items.end(), std::string(c.name)) - items.begin());
        const QString shown = form->ListBox1->shownText(row);
        form->ListBox1->scrollTo(form->ListBox1->model()->index(row, 0));
        const QRect rect = form->ListBox1->entryRect(row);
        EXPECT_LT(metrics.horizontalAdvance(shown), rect.width());
        EXPECT_TRUE(shown.endsWith(QString::fromUtf8(c.keeps))) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith(name.left(1))) << shown.toStdString();
        if (c.fit == Whole) {
            EXPECT_EQ(shown, name);
        }
        if (c.fit == Cut) {
            EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        }

        QHelpEvent hover(QEvent::ToolTip, rect.center(),
                         form->ListBox1->viewport()->mapToGlobal(rect.center()));
        QApplication::sendEvent(form->ListBox1->viewport(), &hover);
        EXPECT_EQ(QToolTip::text(), shown == name ? QString("選択ファイルリスト") : name);
        QToolTip::hideText();
    }
    // Names that differ only in their numbers still look different.
    const std::vector<std::string>& items = form->ListBox1->entries().items();
    const auto shownOf = [&](const char* name) {
        return form->ListBox1->shownText(static_cast<int>(
            std::find(items.begin(), items.end(), std::string(name)) - items.begin()));
    };
    EXPECT_NE(shownOf("IMG_20240506_070801_HDR.jpg"), shownOf("IMG_20240506_070802_HDR.jpg"));
}

// The last run's line stands clear of the list and of the preview at its
// tallest (a picture a little wider than tall fills the preview's width and
// nearly as much height), inside the window.
TEST_F(KeyboardAndEye, TheResultLineIsDrawnOverNeitherTheListNorThePreview)
{
    form->createRunSupportItems();
    const QRect line = form->ResultLine->geometry();
    const QRect tallestPreview(form->Image1->pos(), QSize(220, 220));
    EXPECT_FALSE(line.intersects(form->ListBox1->geometry()));
    EXPECT_FALSE(line.intersects(tallestPreview));
    EXPECT_TRUE(form->ClientArea->rect().contains(line));
    for (QWidget* neighbour : {static_cast<QWidget*>(form->GroupBox2), static_cast<QWidget*>(form->Label15)})
        EXPECT_FALSE(line.intersects(neighbour->geometry())) << neighbour->objectName().toStdString();
}

TEST_F(KeyboardAndEye, MaximiseIsNotOfferedAndAWindowManagerThatMaximisesGetsTheSizeBack)
{
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    const QSize size = form->size();
    form->setWindowState(Qt::WindowMaximized);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !(form->windowState() & Qt::WindowMaximized); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->size() == size; })) << form->width();
}

} // namespace
} // namespace tarnvell::test
