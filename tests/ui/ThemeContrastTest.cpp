// Every window of the program stays readable whatever the desktop's theme: the
// windows are made while the desktop's palette is a dark one (with a style that
// polishes everything dark) or a light one of other colours, then drawn, and the
// colour of each text is read from the drawn pixels and measured against the
// colour it stands on.
#include "Form1Fixture.h"
#include "doubles/ScriptedOpenFileDialog.h"
#include "doubles/ScriptedVolumes.h"
#include "support/TestEnvironment.h"
#include "ui/Dispmsg.h"
#include "ui/Getdir.h"
#include "ui/HelpWindow.h"
#include "ui/PlanWindow.h"
#include "ui/RunSupport.h"
#include "ui/WindowStyle.h"
#include "ui/controls/EditField.h"
#include "ui/dialogs/WidgetMessageBoxes.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextFrame>
#include <QTableView>
#include <QTextTable>
#include <QTimer>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarnvell::test {
namespace {

double channel(int value)
{
    // Turns one 8-bit sRGB channel into linear light between 0 and 1. Very dark values follow the
    // straight part of the curve and the others the power part: 128 becomes 0.502 and then about
    // 0.216.
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour)
{
    // The three weights add up to 1, so black gives 0 and white gives 1. Green counts most and
    // blue least, as they do to the eye.
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green())
           + 0.0722 * channel(colour.blue());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
    // give 1 and black on white gives 1.05 / 0.05 = 21; the added 0.05 also keeps the divisor
    // above zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A desktop's palette as qt6ct's dark scheme and dark styles give it.
QPalette darkDesktop()
{
    // The constructor takes window text, button, light, dark, mid, text, bright text, base and
    // window, in that order. The roles it does not take, or derives from these, are set one by one
    // below, for the active, inactive and disabled groups alike.
    QPalette dark(QColor(255, 255, 255), QColor(53, 53, 53), QColor(80, 80, 80),
                  QColor(25, 25, 25), QColor(40, 40, 40), QColor(255, 255, 255),
                  QColor(255, 255, 255), QColor(30, 30, 30), QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, QColor(255, 255, 255));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, QColor(0, 0, 0));
    dark.setColor(QPalette::ToolTipBase, QColor(20, 20, 20));
    dark.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
    dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    dark.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
    dark.setColor(QPalette::Link, QColor(120, 180, 255));
    return dark;
}

// A light desktop whose colours are not the program's.
QPalette lightDesktop()
{
    // Dark text on light grounds, yet with shades of its own, so that a colour taken over from the
    // desktop differs from the program's own.
    QPalette light(QColor(46, 52, 54), QColor(232, 232, 231), QColor(255, 255, 255),
                   QColor(190, 190, 185), QColor(210, 210, 205), QColor(46, 52, 54),
                   QColor(255, 255, 255), QColor(252, 252, 252), QColor(246, 245, 244));
    light.setColor(QPalette::Highlight, QColor(53, 132, 228));
    light.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    return light;
}

// A style that makes the whole application dark, as dark styles do.
class DarkStyle : public QProxyStyle {
public:
    // The proxy draws as Fusion does and owns the Fusion style handed to it; only the palette
    // differs.
    DarkStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    QPalette standardPalette() const override { return darkDesktop(); }
    // Whatever palette comes in is replaced by the dark one. The using declaration below keeps the
    // overloads for widgets and for the application visible, which this override would otherwise
    // hide.
    void polish(QPalette& palette) override { palette = darkDesktop(); }
    using QProxyStyle::polish;
};

struct DesktopTheme {
    const char* name;
    // A function rather than a palette, so that the table of themes, filled at program start,
    // builds no palette before a test asks for it.
    QPalette (*palette)();
    bool darkStyle;
};

// GoogleTest finds this function by the type's namespace and prints the theme's name for the
// parameter, where it would otherwise print the bytes of the structure.
void PrintTo(const DesktopTheme& theme, std::ostream* out)
{
    *out << theme.name;
}

// The desktop's look while a test runs, as the session's theme gives it
// before the program makes its windows; the light Fusion look afterwards.
class DesktopLook {
public:
    explicit DesktopLook(const DesktopTheme& theme)
    {
        // QApplication takes ownership of the style. The palette is set after it, so that the new
        // style is already in force when the palette arrives.
        if (theme.darkStyle)
            QApplication::setStyle(new DarkStyle);
        QApplication::setPalette(theme.palette());
    }
    ~DesktopLook()
    {
        // Both are put back, because the application keeps a palette set by hand even when the
        // style changes, and later tests in the same process would run with it.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(QApplication::style()->standardPalette());
    }
    // A copy would put the light look back at its own end, while the first object's test was still
    // running.
    DesktopLook(const DesktopLook&) = delete;
    DesktopLook& operator=(const DesktopLook&) = delete;
};

// One text as drawn: where, the colour of its letters and of what is behind.
struct Patch {
    QString what;
    QColor text;
    QColor background;
    // Contrast of text against background, from 1 for equal colours up to 21 for black and white.
    double ratio = 0;
};

// The colours the windows' layouts give in pairs of their own: captions and
// field labels in aqua and yellow on the teal window, the status panel's red
// and blue labels on its grey. They are kept as the layouts give them, and
// held to the ratio of those very colours (aqua on teal 3.8:1, yellow on teal
// 4.4:1, red on the panel 3.0:1); any other text to 4.5:1. The letters'
// measured colour is the designed one less the edges' smoothing.
std::optional<double> designedRatio(const QColor& text, const QColor& background)
{
    using namespace ui;
    // Compares channel by channel: two colours are near when none of red, green and blue differs
    // by more than the given amount.
    const auto near = [](const QColor& a, const QColor& b, int by) {
        return std::abs(a.red() - b.red()) <= by && std::abs(a.green() - b.green()) <= by
               && std::abs(a.blue() - b.blue()) <= by;
    };
    for (const QColor& designedBackground : {kTeal, kPanelGrey}) {
        // A background is a flat fill and may differ by 2 at most, while letters get 16 below,
        // since smoothing mixes thin strokes with what is behind them.
        if (!near(background, designedBackground, 2))
            continue;
        for (const QColor& designedText : {kAqua, kYellow, kRed, kBlue}) {
            // The ratio returned is that of the designed colours, not of the measured ones, so a
            // measured shade that has drifted cannot lower the bar it is held to.
            if (near(text, designedText, 16))
                return contrast(designedText, designedBackground);
        }
    }
    // No designed pair: the caller then falls back to 4.5.
    return std::nullopt;
}

// The letters' colour is the one that stands out most from the most frequent
// colour of the area, its background. Nothing standing out: no text drawn.
std::optional<Patch> readPatch(const QImage& shot, const QRect& area, const QString& what)
{
    // The area is cut to the picture first, because pixels outside it cannot be read. What is left
    // with less than two pixels either way counts as not drawn.
    const QRect inside = area.intersected(shot.rect());
    if (inside.width() < 2 || inside.height() < 2)
        return std::nullopt;
    // Counts how often each colour occurs, with alpha forced to opaque so that one colour is not
    // counted under two keys. The map is sorted, so when two colours are equally frequent the one
    // with the lower value becomes the background, and the result is the same on every run.
    std::map<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[shot.pixel(x, y) | 0xff000000u];
    QRgb background = 0;
    int most = -1;
    for (const auto& [colour, count] : counts) {
        if (count > most) {
            most = count;
            background = colour;
        }
    }
    // The search starts with the text equal to the background and a ratio of 1. An area of one
    // colour keeps that, and expectReadable then reports it, since 1 is below what any text needs.
    Patch patch{what, QColor::fromRgb(background), QColor::fromRgb(background), 1.0};
    for (const auto& [colour, count] : counts) {
        const double ratio = contrast(QColor::fromRgb(colour), patch.background);
        if (ratio > patch.ratio) {
            patch.ratio = ratio;
            patch.text = QColor::fromRgb(colour);
        }
    }
    return patch;
}

QString nameOf(const QWidget* widget)
{
    const QString name = widget->objectName();
    return QString::fromLatin1(widget->metaObject()->className())
           + (name.isEmpty() ? QString() : QStringLiteral(" ") + name);
}

// A line of text centred in the rectangle, with an icon of the given width
// before it, as buttons draw them: the text's own extent.
QRect centredText(const QWidget* widget, const QRect& within, const QString& text, int iconWidth)
{
    // The ampersand only marks the access key and is not drawn, so it is left out of the width. In
    // a button 100 wide at 0, text 40 wide with a 16 pixel icon makes a total of 60; the text
    // begins at 20 + 16 + 4 = 40, and the rectangle runs from 39 with a width of 42.
    const QFontMetrics metrics(widget->font());
    const int textWidth = metrics.horizontalAdvance(QString(text).remove(QLatin1Char('&')));
    const int gap = iconWidth > 0 ? 4 : 0;
    const int total = iconWidth + gap + textWidth;
    const int left = within.left() + (within.width() - total) / 2 + iconWidth + gap;
    const int top = within.top() + (within.height() - metrics.height()) / 2;
    return QRect(left - 1, top, textWidth + 2, metrics.height());
}

// The areas of a control where only its text and what is behind it are drawn,
// in the control's own coordinates.
std::vector<std::pair<QString, QRect>> textAreas(QWidget* widget)
{
    // The order of the casts below matters: radio buttons and check boxes are also
    // QAbstractButtons, and a header is also a QAbstractItemView, so the special kinds come before
    // the general ones. A widget of none of these kinds yields no area.
    std::vector<std::pair<QString, QRect>> areas;
    const QString name = nameOf(widget);
    QStyle* style = widget->style();
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // Blank text is left out here and in the other branches, because an area without letters
        // would be reported as unreadable.
        if (!label->text().trimmed().isEmpty())
            areas.push_back({name + QStringLiteral(" \"") + label->text() + QStringLiteral("\""),
                             label->contentsRect()});
    } else if (auto* check = qobject_cast<QRadioButton*>(widget);
               check != nullptr || qobject_cast<QCheckBox*>(widget) != nullptr) {
        // The pointer check is set for a radio button and null for a check box. The cast to their
        // common base serves both, and the pointer then picks which style element to ask for.
        auto* button = static_cast<QAbstractButton*>(widget);
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect contents = style->subElementRect(
            check ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button);
        // The contents rectangle can be much wider than the caption, so the area is cut to the
        // text's own width plus two pixels, and the empty rest does not weigh in.
        const int textWidth =
            QFontMetrics(button->font()).horizontalAdvance(QString(button->text()).remove(QLatin1Char('&')));
        if (!button->text().trimmed().isEmpty())
            areas.push_back({name + QStringLiteral(" \"") + button->text() + QStringLiteral("\""),
                             QRect(contents.left(), contents.top(),
                                   std::min(contents.width(), textWidth + 2), contents.height())});
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        if (!button->text().trimmed().isEmpty()) {
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width();
            areas.push_back({name + QStringLiteral(" \"") + button->text() + QStringLiteral("\""),
                             centredText(button, button->rect(), button->text(), icon)});
        }
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        if (!group->title().trimmed().isEmpty()) {
            // The style needs the title, its alignment and the parts in use to work out where the
            // title stands. Only the label's rectangle is taken, which keeps most of the frame out
            // of the measurement.
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            option.textAlignment = group->alignment();
            option.lineWidth = 1;
            areas.push_back({name + QStringLiteral(" \"") + group->title() + QStringLiteral("\""),
                             style->subControlRect(QStyle::CC_GroupBox, &option,
                                                   QStyle::SC_GroupBoxLabel, group)});
        }
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
        // The viewport's geometry is already in the memo's coordinates. It is drawn in by one
        // pixel on each side to stay clear of the border.
        if (!memo->toPlainText().trimmed().isEmpty())
            areas.push_back({name + QStringLiteral(" \"") + memo->toPlainText() + QStringLiteral("\""),
                             memo->viewport()->geometry().adjusted(1, 1, -1, -1)});
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // An empty field shows its placeholder, which has a colour of its own and is measured in
        // place of the text.
        const QString shown = edit->text().isEmpty() ? edit->placeholderText() : edit->text();
        if (!shown.trimmed().isEmpty()) {
            // Three pixels on each side are left out so that the frame, or a focus line drawn in a
            // strong colour, is not taken for the letters.
            const QRect inner = edit->rect().adjusted(3, 3, -3, -3);
            const int width = std::min(inner.width(),
                                       QFontMetrics(edit->font()).horizontalAdvance(shown) + 4);
            const QRect text = edit->alignment() & Qt::AlignHCenter
                                   ? QRect(inner.center().x() - width / 2, inner.top(), width,
                                           inner.height())
                                   : QRect(inner.left(), inner.top(), width, inner.height());
            areas.push_back({name + QStringLiteral(" \"") + shown + QStringLiteral("\""), text});
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        if (!combo->currentText().trimmed().isEmpty()) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            // The style can place the field differently in an editable box, so this is set before
            // asking for the rectangle.
            option.editable = combo->isEditable();
            QRect field = style->subControlRect(QStyle::CC_ComboBox, &option,
                                                QStyle::SC_ComboBoxEditField, combo);
            if (!combo->itemIcon(combo->currentIndex()).isNull())
                field.setLeft(field.left() + combo->iconSize().width() + 4);
            areas.push_back({name + QStringLiteral(" \"") + combo->currentText()
                                 + QStringLiteral("\""),
                             field});
        }
    } else if (auto* header = qobject_cast<QHeaderView*>(widget)) {
        QAbstractItemModel* model = header->model();
        // The model is checked before the count is used, so a header without a model simply gives
        // no areas.
        for (int section = 0; model != nullptr && section < header->count(); ++section) {
            const QString text = model->headerData(section, header->orientation()).toString();
            if (header->isSectionHidden(section) || text.trimmed().isEmpty())
                continue;
            const int at = header->sectionViewportPosition(section);
            const int size = header->sectionSize(section);
            const QRect cell = header->orientation() == Qt::Horizontal
                                   ? QRect(at, 0, size, header->height())
                                   : QRect(0, at, header->width(), size);
            // The margins leave out the lines between sections. The cell is in viewport
            // coordinates until it is moved by the viewport's position, because the callers expect
            // the widget's own.
            const QRect inViewport = cell.adjusted(4, 3, -4, -3).intersected(header->viewport()->rect());
            areas.push_back({name + QStringLiteral(" \"") + text + QStringLiteral("\""),
                             inViewport.translated(header->viewport()->pos())});
        }
    } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
        QAbstractItemModel* model = view->model();
        const QRect shown = view->viewport()->rect();
        for (int row = 0; model != nullptr && row < model->rowCount(view->rootIndex()); ++row) {
            for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
                const QModelIndex index = model->index(row, column, view->rootIndex());
                const QString text = index.data().toString();
                // visualRect answers in viewport coordinates. A cell that does not meet the
                // visible part is passed over, since nothing of it is in the picture.
                QRect cell = view->visualRect(index);
                if (text.trimmed().isEmpty() || !cell.intersects(shown))
                    continue;
                // An icon stands before the text, and its colours could stand out more than the
                // letters', so its width and a gap of 8 are cut off.
                if (!index.data(Qt::DecorationRole).isNull())
                    cell.setLeft(cell.left() + view->iconSize().width() + 8);
                cell = cell.adjusted(2, 1, -2, -1).intersected(shown);
                areas.push_back({name + QStringLiteral(" \"") + text + QStringLiteral("\""),
                                 cell.translated(view->viewport()->pos())});
            }
        }
    } else if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
        for (QAction* item : bar->actions())
            areas.push_back({name + QStringLiteral(" \"") + item->text() + QStringLiteral("\""),
                             bar->actionGeometry(item).adjusted(2, 2, -2, -2)});
    }
    return areas;
}

// Every text of the window as drawn, each with its ratio.
std::vector<Patch> drawnTexts(QWidget& window)
{
    // All areas are read from this one picture of the window and its children, so they show the
    // same moment of drawing.
    const QImage shot = window.grab().toImage();
    std::vector<Patch> patches;
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    // findChildren does not return the window itself, which may be a control with text of its own.
    widgets.prepend(&window);
    for (QWidget* widget : widgets) {
        if (widget->window() != &window)
            continue; // a window of its own (the main window owns its secondary windows)
        if (!widget->isVisibleTo(&window) || !widget->isEnabled())
            continue; // a disabled control is greyed on purpose
        if (qobject_cast<QTextBrowser*>(widget) != nullptr)
            continue; // its pages are read from their formats
        for (const auto& [what, area] : textAreas(widget)) {
            // The areas are in the control's coordinates and the picture is in the window's, so
            // the top left corner is mapped and the size kept.
            const QRect onWindow(widget->mapTo(&window, area.topLeft()), area.size());
            if (std::optional<Patch> patch = readPatch(shot, onWindow, what))
                patches.push_back(*patch);
            else
                ADD_FAILURE() << what.toStdString() << ": nothing of it is drawn";
        }
    }
    return patches;
}

void expectReadable(QWidget& window, const char* which)
{
    SCOPED_TRACE(which);
    const std::vector<Patch> patches = drawnTexts(window);
    // Without this check a window in which no text was found would pass without a single
    // measurement.
    EXPECT_FALSE(patches.empty());
    for (const Patch& patch : patches) {
        // Smoothed edges may take a little off the letters' own colour.
        const double needed = designedRatio(patch.text, patch.background).value_or(4.5) - 0.05;
        // Ordinary text therefore needs 4.45, and yellow on teal, designed at about 4.4, needs
        // about 4.35.
        EXPECT_GE(patch.ratio, needed)
            << patch.what.toStdString() << ": " << patch.text.name().toStdString() << " on "
            << patch.background.name().toStdString();
    }
}

// The window's palette is the program's own, every role of every group set on
// the window itself.
void expectOwnPalette(const QWidget& window, const char* which)
{
    SCOPED_TRACE(which);
    const QPalette& palette = window.palette();
    // isBrushSet tells whether the palette sets the role itself. A role left unset would be filled
    // in from the application's palette, which here is the desktop's, and would change with the
    // theme.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto colourRole = static_cast<QPalette::ColorRole>(role);
            // NoRole only marks the absence of a role and has no colour to check.
            if (colourRole == QPalette::NoRole)
                continue;
            EXPECT_TRUE(palette.isBrushSet(group, colourRole)) << group << " " << role;
        }
    }
    // The loop above shows that the colours are set, not which they are; these two roles are
    // compared with the program's palette as a sample.
    EXPECT_EQ(palette.color(QPalette::Button), ui::programPalette().color(QPalette::Button));
    EXPECT_EQ(palette.color(QPalette::Text), ui::programPalette().color(QPalette::Text));
}

// The formats of a page: each run of text's colour against its own
// background, its cell's, its frame's or the browser's.
void expectReadablePage(QTextBrowser& browser, const QString& page)
{
    SCOPED_TRACE(page.toStdString());
    const QColor defaultText = browser.palette().color(QPalette::Text);
    const QColor base = browser.palette().color(QPalette::Base);
    QTextDocument* document = browser.document();
    const QTextFrameFormat root = document->rootFrame()->frameFormat();
    // A page without a background of its own is seen on the browser's base colour. The last check
    // still fails it, but its runs are measured first against what would be behind them.
    const QColor pageBackground = root.hasProperty(QTextFormat::BackgroundBrush)
                                      ? root.background().color()
                                      : base;
    int runs = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // The nearest background wins: the page's is replaced by the table cell's, that by the
        // paragraph's, and further down that by the run's own.
        QColor blockBackground = pageBackground;
        QTextCursor at(block);
        // currentTable is null for a block outside any table.
        if (QTextTable* table = at.currentTable()) {
            const QTextTableCell cell = table->cellAt(at);
            if (cell.format().hasProperty(QTextFormat::BackgroundBrush))
                blockBackground = cell.format().background().color();
        }
        if (block.blockFormat().hasProperty(QTextFormat::BackgroundBrush))
            blockBackground = block.blockFormat().background().color();
        for (auto run = block.begin(); !run.atEnd(); ++run) {
            const QTextFragment fragment = run.fragment();
            // Runs of blanks draw no letters and are neither measured nor counted.
            if (!fragment.isValid() || fragment.text().trimmed().isEmpty())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            const QColor text = format.hasProperty(QTextFormat::ForegroundBrush)
                                    ? format.foreground().color()
                                    : defaultText;
            const QColor background = format.hasProperty(QTextFormat::BackgroundBrush)
                                          ? format.background().color()
                                          : blockBackground;
            ++runs;
            // The colours come from the formats and not from drawn pixels, so there is no
            // smoothing to allow for, and the full 4.5 is required.
            EXPECT_GE(contrast(text, background), 4.5)
                << fragment.text().toStdString() << ": " << text.name().toStdString() << " on "
                << background.name().toStdString();
        }
    }
    // A page that failed to load, or has no text, would otherwise pass without one comparison.
    EXPECT_GT(runs, 0);
    // The page sets its own colours: the browser's palette is not what shows.
    EXPECT_TRUE(root.hasProperty(QTextFormat::BackgroundBrush));
}

// The dark palette is tried with and without the dark style, because a style can force colours on
// a window by polishing as well as through the application's palette.
const DesktopTheme kThemes[] = {
    {"dark palette and dark style", darkDesktop, true},
    {"dark palette", darkDesktop, false},
    {"light palette of other colours", lightDesktop, false},
};

class ThemeContrast : public ::testing::TestWithParam<DesktopTheme> {
protected:
    ThemeContrast() : m_look(GetParam()), m_clock(localTime(2024, 5, 6, 7, 8, 9)) {}

    // The first member, so the desktop's look is in place before anything else is made and goes
    // back last. The windows are locals of the test bodies and are gone by then.
    DesktopLook m_look;
    platform::ScriptedMessageBoxes m_boxes;
    platform::RecordingHelpViewer m_help;
    FixedClock m_clock;
    TempFolder m_files;
    TempFolder m_state;
};

TEST_P(ThemeContrast, TheMainFolderAndInformationWindowsDrawEveryTextReadably)
{
    ui::TForm1 form(m_boxes, m_help, m_clock);
    // Made after the form it works on, and therefore destroyed before it.
    ui::RunSupport support(form, m_boxes, QString::fromStdString(m_state.path("journal.sqlite")));
    platform::ScriptedVolumes volumes({"/"}, m_files.folder());
    ui::TForm2 form2(form, volumes, m_boxes);
    form.setForm2(&form2);
    ui::TForm3 form3([&](const std::string& command) { form.Edit2->setTextBytes(command); }, &form);
    form.setForm3(&form3);
    // Files listed, one of them selected, and copy mode: every control enabled.
    platform::ScriptedOpenFileDialog dialog;
    form.setOpenDialog(dialog);
    std::vector<std::string> paths;
    for (const char* name : {"IMG_0001.jpg", "IMG_0002.jpg", "MOV_0003.MP4"})
        paths.push_back(m_files.write(name, name));
    // The selection is queued before F1 is triggered, because the scripted dialog answers with it
    // as soon as it is opened.
    dialog.queueSelection(paths);
    form.F1->trigger();
    form.CopyC2->trigger();
    form.show();
    form2.show();
    form3.show();
    // Lets the show and layout events run, so that the controls have their final places before the
    // picture is taken.
    QApplication::processEvents();

    expectOwnPalette(form, "main window");
    expectOwnPalette(form2, "folder window");
    expectOwnPalette(form3, "information window");
    expectReadable(form, "main window");
    expectReadable(form2, "folder window");
    expectReadable(form3, "information window");
}

TEST_P(ThemeContrast, ThePlanResultsAndProgressWindowsDrawEveryTextReadably)
{
    ui::TForm1 form(m_boxes, m_help, m_clock);
    ui::RunSupport support(form, m_boxes, QString::fromStdString(m_state.path("journal.sqlite")));
    platform::ScriptedOpenFileDialog dialog;
    form.setOpenDialog(dialog);
    // Renumbering in place: failures, an unchanged name and a changed extension.
    std::vector<std::string> paths;
    for (const char* name :
         {"a_0001.txt", "a_0002.txt", "a_0003.txt", "a_0004.txt", "a_0006.txt", "b.TXT"})
        paths.push_back(m_files.write(name, name));
    dialog.queueSelection(paths);
    form.F1->trigger();
    form.setFirstLine(core::Field::NamePart, "a_");
    form.setFirstLine(core::Field::Extension, "txt");
    // With four digits and a start value of 2, the files get the numbers 2 to 7. The fifth,
    // a_0006.txt, gets 2 + 4 = 6 and keeps its name, while b.TXT becomes a_0007.txt. The first
    // should become a_0002.txt, a name the second file still holds.
    form.setFirstLine(core::Field::StartValue, "2");
    form.show();
    support.planClick();
    ui::PlanWindow& plan = *support.planWindow();
    // A selected row is drawn in the highlight colours, so they are measured too.
    plan.view()->selectRow(1);
    QApplication::processEvents();
    // These conditions make sure that the special rows and the note are really there; without them
    // the window could pass with their colours never drawn.
    ASSERT_GT(plan.table().plan().failures(), 0);
    ASSERT_EQ(plan.table().plan().count(core::PlanOutcome::SameName), 1);
    ASSERT_TRUE(plan.temporariesNote()->isVisible());
    expectOwnPalette(plan, "plan window");
    expectReadable(plan, "plan window");

    // The report is filled in by hand, so the results window has a failed entry to show without a
    // run on real files.
    core::RunReport report;
    report.mode = core::ModeRename;
    report.total = 2;
    report.failed = 1;
    report.problems.push_back({"/tmp/a.txt", "/tmp/b.txt", "既に同じ名前のファイルがあります"});
    support.results().showReport(report, QStringLiteral("名称変更（2024/05/06 7:08:09 に終了）"));
    support.results().show();
    QApplication::processEvents();
    expectOwnPalette(support.results(), "results window");
    expectReadable(support.results(), "results window");

    // The display is fed the calls directly, so it stands still with its texts filled in while it
    // is measured.
    ui::ProgressDisplay& progress = support.progress();
    progress.started(false, 3);
    progress.entry(1, m_files.path("a_0002.txt"));
    progress.show();
    QApplication::processEvents();
    expectOwnPalette(progress, "progress display");
    expectReadable(progress, "progress display");
    progress.ended();
    progress.hide();
}

TEST_P(ThemeContrast, TheHelpWindowAndEveryManualPageSetTheirOwnReadableColours)
{
    ui::HelpWindow help;
    help.show();
    // The search fills the list of hits, so that its entries are measured along with the rest of
    // the window.
    help.search(QStringLiteral("ファイル"));
    QApplication::processEvents();
    expectOwnPalette(help, "help window");
    expectReadable(help, "help window");
    help.search(QString());
    for (const QString& page : ui::manualPages()) {
        // expectReadablePage reads the document the browser holds at that moment, so each page has
        // to be shown first. Reading the formats covers the whole page, also the part below the
        // visible edge.
        help.showPage(page);
        expectReadablePage(*help.browser(), page);
    }
}

TEST_P(ThemeContrast, MessageBoxesOfEveryKindDrawEveryTextReadably)
{
    platform::WidgetMessageBoxes boxes(QStringLiteral("Tarnvell"));
    ui::TForm1 form(m_boxes, m_help, m_clock);
    form.show();
    form.activateWindow();
    int seen = 0;
    const auto readNextBox = [&](const char* which) {
        // The message box call returns only when its box is closed. The timer is set beforehand
        // and fires inside the box's own event loop, where it measures the box and clicks its
        // first button. The label is copied because readNextBox has returned by then; the other
        // captures refer to locals of the test, which are still alive.
        QTimer::singleShot(0, [&, which] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr) << which;
            ++seen;
            expectOwnPalette(*box, which);
            expectReadable(*box, which);
            box->buttons().front()->click();
        });
    };
    // This has to come before the call that opens the box, here and for the three others. With no
    // timer waiting, nothing would close the box and the test would stand still.
    readNextBox("warning");
    boxes.MessageDlg("ファイル名を変更できません。", platform::MsgKind::Warning,
                     platform::MsgButtons::Ok, 0);
    readNextBox("confirmation");
    boxes.MessageDlg("3個のファイルの名前を変更しますか？", platform::MsgKind::Confirmation,
                     platform::MsgButtons::NoOk, 0);
    readNextBox("choice");
    boxes.MessageChoice("2 件が失敗します。", platform::MsgKind::Warning,
                        {"このまま実行", "戻る"}, 1, 1);
    readNextBox("error");
    boxes.ShowError("読めません");
    // Checks that all four timers met a box; one that never ran would otherwise leave its box
    // unmeasured without a word.
    EXPECT_EQ(seen, 4);
}

// Runs each of the four tests once for each of the three themes, twelve cases in all.
INSTANTIATE_TEST_SUITE_P(UnderDesktopThemes, ThemeContrast, ::testing::ValuesIn(kThemes));

} // namespace
} // namespace tarnvell::test
