// The main window's controls and menu bar as data: one row per control, in the
// order and with the columns of the window's layout tables (name, kind, parent,
// left, top, width x height, text, hint, font, colour, flags), so a control is
// found here by its name. The builder below turns the rows into widgets.
#include "ui/Renname1.h"

#include "ui/WindowStyle.h"
#include "ui/controls/EditField.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/MemoField.h"
#include "ui/controls/RadioGroup.h"
#include "ui/controls/ScrollBarControl.h"
#include "ui/controls/UpDownControl.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

#include <map>
#include <stdexcept>
#include <string_view>
#include <variant>

namespace tarnvell::ui {

namespace {

enum class Kind {
    Label, // sizes itself to its text from its top-left corner
    Image,
    PushButton,
    Memo,
    ListBox,
    GroupBox,
    RadioGroup, // text: caption, then one line per item
    Panel,
    Edit, // single-line edit
    UpDown,
    ScrollBar,
    RadioButton,
};

// Flags of the tables' "Flags" column, and the look a row asks for.
enum Flag : unsigned {
    None = 0,
    Centred = 1u << 0,
    ReadOnly = 1u << 1,
    Hidden = 1u << 2, // invisible
    NoTabStop = 1u << 3, // focus by click only
    NoWordWrap = 1u << 4,
    NoReturns = 1u << 5, // Enter not accepted
    Disabled = 1u << 6,
    Checked = 1u << 7, // a radio button selected at design time
    Stretched = 1u << 8, // a picture stretched to the control's size
    HintNotShown = 1u << 9, // the hint exists but hints are off for the control
    KeepsSize = 1u << 10, // a label that keeps its row's size: its text changes while the program runs
};

// Which part of the program makes a row: the window itself at its creation, or
// the run support (progress, results, undo) when it is attached to the window
// (TForm1::createRunSupportItems); a window without run support shows none of
// the latter.
enum class Part { Window, RunSupport };

// A font by character height; height 0 keeps the parent's font.
struct Font {
    int pixels = 0;
    bool bold = false;
    const char* family = nullptr; // the window's Japanese font when null
    bool italic = false;
    bool underline = false;
};

constexpr Font kParentFont{};
constexpr Font kBold15{15, true};
constexpr int kPanelBorder = 4;

// Minimum, maximum and design position of a scroll bar or up-down.
struct Range {
    int minimum = 0;
    int maximum = 0;
    int position = 0;
};

using Slot = std::variant<QLabel* TForm1::*, QPushButton* TForm1::*, MemoField* TForm1::*,
                          ListBoxControl* TForm1::*, QGroupBox* TForm1::*, RadioGroup* TForm1::*,
                          QFrame* TForm1::*, EditField* TForm1::*, UpDownControl* TForm1::*,
                          ScrollBarControl* TForm1::*, QRadioButton* TForm1::*>;

struct ControlRow {
    Slot slot; // the TForm1 member that holds the control
    const char* name;
    Kind kind;
    const char* parent; // "Form1" for the window itself
    QRect rect; // left, top, width x height
    const char* text; // caption, design text or items
    const char* hint;
    Font font;
    QColor colour; // text colour; invalid keeps the parent's
    QColor background; // invalid keeps the kind's own
    unsigned flags = None;
    Range range = {};
    Part part = Part::Window;
};

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kNone;

// clang-format off
const ControlRow kForm1Layout[] = {
    // slot                name            kind              parent       left, top, w x h        text                hint                      font                                        colour   background flags
    // Controls placed directly on the window, in creation order.
    {&TForm1::Label1,      "Label1",       Kind::Label,      "Form1",     {8, 96, 70, 15},        "ファイル数",        "",                       kBold15,                                    kAqua,   kNone,   None},
    {&TForm1::Label14,     "Label14",      Kind::Label,      "Form1",     {640, 464, 153, 20},    "Tarnvellexe",      "",                       {23, true, "Courier", true, true},          kAqua,   kNone,   None},
    {&TForm1::Label15,     "Label15",      Kind::Label,      "Form1",     {656, 496, 126, 20},    "2002.9  Ver 1.2",  "",                       {18, true, "MS Serif", true, true},         kAqua,   kNone,   None},
    {&TForm1::Image1,      "Image1",       Kind::Image,      "Form1",     {160, 332, 220, 180},   "",                 "",                       kParentFont,                                kNone,   kNone,   Stretched},
    {&TForm1::Image2,      "Image2",       Kind::Image,      "Form1",     {176, 48, 41, 25},      "",                 "",                       kParentFont,                                kNone,   kNone,   Hidden},
    {&TForm1::Button1,     "Button1",      Kind::PushButton, "Form1",     {8, 48, 137, 33},       "ファイル選択",      "ファイル選択",            kBold15,                                    kBlack,  kNone,   None},
    {&TForm1::Memo5,       "Memo5",        Kind::Memo,       "Form1",     {8, 8, 361, 25},        "Memo5",            "ホルダー(元）",           kBold15,                                    kBlack,  kSilver, ReadOnly | NoTabStop},
    {&TForm1::ListBox1,    "ListBox1",     Kind::ListBox,    "Form1",     {10, 120, 135, 401},    "",                 "選択ファイルリスト",      kBold15,                                    kNone,   kNone,   None},
    {&TForm1::GroupBox1,   "GroupBox1",    Kind::GroupBox,   "Form1",     {392, 256, 241, 133},   " ファイル名指定 ",  "",                       kBold15,                                    kAqua,   kNone,   None},
    {&TForm1::GroupBox2,   "GroupBox2",    Kind::GroupBox,   "Form1",     {392, 400, 241, 113},   " 数値名部詳細 ",    "",                       kBold15,                                    kAqua,   kNone,   None},
    {&TForm1::GroupBox3,   "GroupBox3",    Kind::GroupBox,   "Form1",     {392, 136, 241, 105},   " 設定ファイル名 ",  "",                       kBold15,                                    kAqua,   kNone,   None},
    {&TForm1::Button3,     "Button3",      Kind::PushButton, "Form1",     {276, 48, 101, 33},     "実  行",           "実行",                   kBold15,                                    kBlack,  kNone,   None},
    {&TForm1::GroupBox4,   "GroupBox4",    Kind::GroupBox,   "Form1",     {392, 12, 381, 113},    "コピー・移動先",    "",                       kBold15,                                    kAqua,   kNone,   None},
    {&TForm1::RadioGroup1, "RadioGroup1",  Kind::RadioGroup, "Form1",     {640, 136, 137, 125},   " ﾀｲﾑｽﾀﾝﾌﾟ変更 \n変更なし\nシステム日時\n指定日時 \n撮影日時",
                                                                                                                      "タイムスタンプ変更指定",  kBold15,                                    kAqua,   kNone,   None},
    {&TForm1::Panel1,      "Panel1",       Kind::Panel,      "Form1",     {276, 96, 105, 205},    "",                 "",                       kParentFont,                                kNone,   kSilver, None},
    {&TForm1::RadioGroup2, "RadioGroup2",  Kind::RadioGroup, "Form1",     {160, 88, 105, 217},    " ソート \nOFF\nＦ名正順\nＦ名逆順\nＦ長正順\nＦ長逆順\n日時正順\n日時逆順",
                                                                                                                      "ソート条件指定",          kBold15,                                    kAqua,   kNone,   Disabled},
    {&TForm1::GroupBox5,   "GroupBox5",    Kind::GroupBox,   "Form1",     {640, 276, 141, 165},   "日時指定",          "タイムスタンプ指定",      kBold15,                                    kYellow, kNone,   HintNotShown},
    {&TForm1::Edit2,       "Edit2",        Kind::Edit,       "Form1",     {556, 392, 73, 26},     "Edit2",            "",                       {18, false},                                kBlack,  kNone,   Hidden},
    {&TForm1::Memo6,       "Memo6",        Kind::Memo,       "Form1",     {88, 88, 57, 25},       "Memo\n6",          "",                       {17, true},                                 kBlack,  kNone,   Centred},
    // The last run's outcome, in the free strip under the settings groups and
    // the version labels: clear of the list and of a preview grown taller.
    {&TForm1::ResultLine,  "ResultLine",   Kind::Label,      "Form1",     {392, 521, 395, 17},      "",                 "",                       {14, true},                                 kAqua,   kNone,   KeepsSize, {}, Part::RunSupport},

    // Inside GroupBox1: name, number of digits, extension.
    {&TForm1::Label2,      "Label2",       Kind::Label,      "GroupBox1", {24, 36, 86, 15},       "ファイル名部",      "",                       kBold15,                                    kYellow, kNone,   None},
    {&TForm1::Label3,      "Label3",       Kind::Label,      "GroupBox1", {16, 72, 96, 15},       "数値名部桁数",      "",                       kBold15,                                    kYellow, kNone,   None},
    {&TForm1::Label4,      "Label4",       Kind::Label,      "GroupBox1", {44, 104, 64, 15},      "拡張子部",          "",                       kBold15,                                    kYellow, kNone,   None},
    {&TForm1::Memo1,       "Memo1",        Kind::Memo,       "GroupBox1", {124, 32, 89, 25},      "Memo1",            "ファイル名頭部",          kBold15,                                    kBlack,  kNone,   Centred | NoWordWrap | NoReturns},
    {&TForm1::Memo2,       "Memo2",        Kind::Memo,       "GroupBox1", {124, 64, 49, 25},      "Memo2",            "数値部桁数",              kBold15,                                    kBlack,  kNone,   Centred | ReadOnly | NoTabStop},
    {&TForm1::Memo3,       "Memo3",        Kind::Memo,       "GroupBox1", {124, 100, 89, 25},     "Memo3",            "拡張子名",                kBold15,                                    kBlack,  kNone,   Centred | NoWordWrap | NoReturns},
    {&TForm1::UpDown1,     "UpDown1",      Kind::UpDown,     "GroupBox1", {184, 64, 37, 29},      "",                 "",                       kParentFont,                                kNone,   kNone,   None, {1, 8, 4}},

    // Inside GroupBox2: start value and step.
    {&TForm1::Label5,      "Label5",       Kind::Label,      "GroupBox2", {8, 40, 64, 15},        "初期数値",          "",                       kBold15,                                    kYellow, kNone,   None},
    {&TForm1::Label6,      "Label6",       Kind::Label,      "GroupBox2", {16, 80, 54, 15},       "ステップ",          "",                       kBold15,                                    kYellow, kNone,   None},
    {&TForm1::Memo4,       "Memo4",        Kind::Memo,       "GroupBox2", {80, 36, 57, 25},       "Memo4",            "初期数値（整数）",        kBold15,                                    kBlack,  kNone,   Centred | ReadOnly},
    {&TForm1::Memo7,       "Memo7",        Kind::Memo,       "GroupBox2", {80, 76, 57, 25},       "Memo7",            "増加ステップ（整数）",    kBold15,                                    kBlack,  kNone,   Centred | ReadOnly},
    {&TForm1::ScrollBar1,  "ScrollBar1",   Kind::ScrollBar,  "GroupBox2", {144, 40, 81, 25},      "",                 "",                       kParentFont,                                kNone,   kNone,   None, {0, 1000, 1}},
    {&TForm1::ScrollBar2,  "ScrollBar2",   Kind::ScrollBar,  "GroupBox2", {144, 76, 81, 25},      "",                 "",                       kParentFont,                                kNone,   kNone,   None, {1, 100, 2}},

    // Inside GroupBox3: the resulting name.
    {&TForm1::Memo8,       "Memo8",        Kind::Memo,       "GroupBox3", {52, 64, 165, 25},      "Memo8",            "設定初期ファイル名",      kBold15,                                    kBlack,  kSilver, Centred | ReadOnly | NoWordWrap | NoReturns | NoTabStop},
    {&TForm1::RadioButton1, "RadioButton1", Kind::RadioButton, "GroupBox3", {24, 20, 169, 25},    "名称＋数値",        "",                       kParentFont,                                kNone,   kNone,   Checked},
    {&TForm1::RadioButton2, "RadioButton2", Kind::RadioButton, "GroupBox3", {24, 40, 137, 21},    "数値＋名称",        "",                       kParentFont,                                kNone,   kNone,   None},

    // Inside GroupBox4: destination.
    {&TForm1::Memo9,       "Memo9",        Kind::Memo,       "GroupBox4", {28, 72, 337, 25},      "Memo9",            "ホルダー（先）",          kBold15,                                    kBlack,  kNone,   None},
    {&TForm1::Button2,     "Button2",      Kind::PushButton, "GroupBox4", {36, 26, 93, 39},       "参 照",            "ホルダー設定",            kBold15,                                    kYellow, kNone,   None},
    {&TForm1::Edit1,       "Edit1",        Kind::Edit,       "GroupBox4", {256, 36, 73, 20},      "Edit1",            "",                       {12, false},                                kBlack,  kNone,   Hidden},
    {&TForm1::ListBox2,    "ListBox2",     Kind::ListBox,    "GroupBox4", {212, 32, 25, 25},      "",                 "",                       kParentFont,                                kNone,   kNone,   Hidden},

    // Inside Panel1: the status panel.
    {&TForm1::Label11,     "Label11",      Kind::Label,      "Panel1",    {12, 8, 80, 18},        "【チェック】",      "",                       {18, true},                                 kBlue,   kNone,   None},
    {&TForm1::Label7,      "Label7",       Kind::Label,      "Panel1",    {16, 48, 53, 17},       "Label7",           "",                       {17, true},                                 kRed,    kNone,   None},
    {&TForm1::Label8,      "Label8",       Kind::Label,      "Panel1",    {16, 74, 53, 17},       "Label8",           "",                       {17, true},                                 kRed,    kNone,   None},
    {&TForm1::Label9,      "Label9",       Kind::Label,      "Panel1",    {12, 112, 81, 17},      "ﾀｲﾑｽﾀﾝﾌﾟ",         "",                       {17, true, nullptr, false, true},           kBlue,   kNone,   None},
    {&TForm1::Label10,     "Label10",      Kind::Label,      "Panel1",    {16, 154, 63, 17},      "Label10",          "",                       {17, true},                                 kRed,    kNone,   None},

    // Inside GroupBox5: given date and time.
    {&TForm1::Label12,     "Label12",      Kind::Label,      "GroupBox5", {8, 32, 90, 15},        "yy/mm/dd＝",       "",                       kBold15,                                    kYellow, kNone,   None},
    {&TForm1::Label13,     "Label13",      Kind::Label,      "GroupBox5", {12, 96, 82, 15},       "hh:mm:ss＝",       "",                       kBold15,                                    kYellow, kNone,   None},
    {&TForm1::Memo10,      "Memo10",       Kind::Memo,       "GroupBox5", {16, 56, 105, 25},      "Memo10",           "指定年月日",              kBold15,                                    kBlack,  kNone,   Centred},
    {&TForm1::Memo11,      "Memo11",       Kind::Memo,       "GroupBox5", {16, 120, 109, 25},     "Memo11",           "指定時刻",                kBold15,                                    kBlack,  kNone,   Centred},
};

// The window's tab order: the layout's columns from left to right (the list's,
// the sort selector's, the execute button's, the settings groups', the time
// stamp's), each from top to bottom, a group's own columns in turn. The list
// and the browse button are stops too, so that the keyboard reaches every
// action. Controls that take no Tab stand where they sit; hidden helpers have
// no place.
const char* const kForm1TabOrder[] = {
    "Memo5", "Button1", "Memo6", "ListBox1", "RadioGroup2", "Button3",
    "Button2", "Memo9", "RadioButton1", "RadioButton2", "Memo8",
    "Memo1", "Memo2", "Memo3", "UpDown1", "Memo4", "Memo7", "ScrollBar1", "ScrollBar2",
    "RadioGroup1", "Memo10", "Memo11",
};

// What a screen reader calls each control that shows no caption of its own:
// the label beside it, or for a control without one the hint it shows.
struct AccessibleNameRow {
    const char* control;
    const char* name;
};

const AccessibleNameRow kForm1AccessibleNames[] = {
    {"Memo5", "ホルダー(元）"},
    {"Memo6", "ファイル数"},
    {"ListBox1", "選択ファイルリスト"},
    {"Image1", "プレビュー"},
    {"Memo1", "ファイル名部"},
    {"Memo2", "数値名部桁数"},
    {"UpDown1", "数値名部桁数"},
    {"Memo3", "拡張子部"},
    {"Memo4", "初期数値"},
    {"ScrollBar1", "初期数値"},
    {"Memo7", "ステップ"},
    {"ScrollBar2", "ステップ"},
    {"Memo8", "設定初期ファイル名"},
    {"Memo9", "ホルダー（先）"},
    {"Panel1", "【チェック】"},
    {"Memo10", "指定年月日"},
    {"Memo11", "指定時刻"},
    {"ResultLine", "実行結果"},
};

struct MenuRow {
    QAction* TForm1::*slot; // null for items the class holds no field for
    const char* name;
    const char* caption; // "-" for a separator
    bool checkable; // checkmarks are set by code; the items form no radio group
    const char* shortcut = ""; // works with the menu closed
    Part part = Part::Window;
};

struct MenuColumn {
    QMenu* TForm1::*slot;
    const char* name;
    const char* caption;
    std::initializer_list<MenuRow> items;
};

const MenuColumn kForm1Menu[] = {
    {nullptr, "Exit1", "ファイル(&F)", {
        {&TForm1::F1,       "F1",       "選択(&S)",               false},
        {&TForm1::N3,       "N3",       "-",                      false, "",       Part::RunSupport},
        {&TForm1::RunPlanItem, "RunPlanItem", "実行予定(&P)...",  false, "Ctrl+P", Part::RunSupport},
        {&TForm1::ThumbnailsItem, "ThumbnailsItem", "サムネイル(&T)...", false, "Ctrl+T", Part::RunSupport},
        {&TForm1::UndoRun,  "UndoRun",  "元に戻す(&U)",           false, "Ctrl+Z", Part::RunSupport},
        {&TForm1::RunResults, "RunResults", "実行結果(&R)...",    false, "",       Part::RunSupport},
        {&TForm1::N2,       "N2",       "-",                      false},
        {&TForm1::Exit2,    "Exit2",    "終了(&X)",               false}}},
    {&TForm1::M1, "M1", "モード(&M)", {
        {&TForm1::CopyC1,   "CopyC1",   "Rename(&R)",             true},
        {&TForm1::CopyC2,   "CopyC2",   "Copy(&C)",               true},
        {&TForm1::MoveM1,   "MoveM1",   "Move(&M)",               true},
        {&TForm1::DeleteD1, "DeleteD1", "Delete(&D)",             true}}},
    {&TForm1::K1, "K1", "実行確認(&K)", {
        {&TForm1::N1,       "N1",       "なし(&N)",               true},
        {&TForm1::T1,       "T1",       "一括(&T)",               true},
        {&TForm1::E2,       "E2",       "個別(&E)",               true}}},
    // Beside the sort selector's date orders: what they order by.
    {&TForm1::SortMenu, "SortMenu", "ソート(&O)", {
        {&TForm1::UseShootingTime, "UseShootingTime", "日時順に撮影日時を使う(&S)", true}}},
    {nullptr, "About1", "ヘルプ(&H)", {
        {&TForm1::Help2,    "Help2",    "ヘルプ(&H)",             false},
        {nullptr,           "About2",   "-",                      false},
        {&TForm1::About3,   "About3",   "バージョン情報(&V)",     false}}},
};
// clang-format on

QFont fontOf(const Font& font)
{
    QFont made = font.family ? pixelFont(font.pixels, font.bold, QString::fromUtf8(font.family))
                             : pixelFont(font.pixels, font.bold);
    made.setItalic(font.italic);
    made.setUnderline(font.underline);
    return made;
}

QWidget* makeControl(const ControlRow& row, QWidget* parent)
{
    const QString text = QString::fromUtf8(row.text);
    switch (row.kind) {
    case Kind::Label:
        return new QLabel(text, parent);
    case Kind::Image:
        return new QLabel(parent);
    case Kind::PushButton:
        return new QPushButton(text, parent);
    case Kind::Memo:
        return new MemoField(parent);
    case Kind::ListBox:
        return new ListBoxControl(parent);
    case Kind::GroupBox:
        return new QGroupBox(text, parent);
    case Kind::RadioGroup: {
        QStringList lines = text.split(QLatin1Char('\n'));
        const QString caption = lines.takeFirst();
        return new RadioGroup(caption, lines, parent);
    }
    case Kind::Panel:
        return new QFrame(parent);
    case Kind::Edit:
        return new EditField(parent);
    case Kind::UpDown:
        return new UpDownControl(row.range.minimum, row.range.maximum, row.range.position, parent);
    case Kind::ScrollBar:
        return new ScrollBarControl(row.range.minimum, row.range.maximum, row.range.position,
                                    parent);
    case Kind::RadioButton:
        return new QRadioButton(text, parent);
    }
    return nullptr;
}

// A hidden helper (a channel between the windows, the sort keys, the picture
// holder) is nothing the user works with. Made a window of its own that is
// never shown, it keeps the parent the layout gives it but has no place in the
// window's tab chain or in what screen readers are told of the window.
void keepOutOfSight(QWidget* control)
{
    control->setAttribute(Qt::WA_WindowPropagation); // the parent's font and palette still
    const QRect place = control->geometry();
    control->setWindowFlags(Qt::Window);
    control->setGeometry(place);
    control->setFocusPolicy(Qt::NoFocus);
    control->hide();
}

// The name a screen reader gives a control, from the table above.
void nameForScreenReaders(const ControlRow& row, QWidget* control)
{
    for (const AccessibleNameRow& named : kForm1AccessibleNames) {
        if (std::string_view(named.control) == row.name)
            control->setAccessibleName(QString::fromUtf8(named.name));
    }
}

// The look of one row on its freshly made control.
void applyRow(const ControlRow& row, QWidget* control)
{
    control->setObjectName(QString::fromLatin1(row.name));
    nameForScreenReaders(row, control);
    const bool hasFont = row.font.pixels > 0;
    if (row.kind == Kind::Label) {
        // Labels size themselves to their text from their top-left corner.
        control->setFont(fontOf(row.font));
        setTextColour(control, row.colour);
        // Inside a panel the place counts from its client area, inside its border.
        QPoint origin;
        if (auto* panel = qobject_cast<QFrame*>(control->parentWidget()))
            origin = panel->contentsRect().topLeft();
        if (row.flags & KeepsSize) {
            control->setGeometry(row.rect.translated(origin));
            return;
        }
        control->move(row.rect.topLeft() + origin);
        control->adjustSize();
        return;
    }
    if (hasFont)
        control->setFont(fontOf(row.font));
    if (row.colour.isValid())
        setTextColour(control, row.colour);
    control->setGeometry(row.rect);
    if (*row.hint != '\0') {
        if (row.flags & HintNotShown)
            setUnshownHint(control, QString::fromUtf8(row.hint));
        else
            control->setToolTip(QString::fromUtf8(row.hint));
    }
    if (row.flags & NoTabStop)
        control->setFocusPolicy(Qt::ClickFocus);

    switch (row.kind) {
    case Kind::Image:
        static_cast<QLabel*>(control)->setScaledContents(row.flags & Stretched);
        break;
    case Kind::PushButton:
        // A push button's caption is drawn in the button text colour, as the
        // platform's standard buttons draw it whatever colour their font
        // names: a yellow caption on the light button face could not be read.
        setTextColour(control, programPalette().color(QPalette::ButtonText));
        static_cast<QPushButton*>(control)->setAutoDefault(false);
        pressOnEnter(static_cast<QPushButton*>(control));
        break;
    case Kind::Memo: {
        auto* memo = static_cast<MemoField*>(control);
        setColour(memo, QPalette::Base, row.background.isValid() ? row.background : kWhite);
        memo->setCentred(row.flags & Centred);
        memo->setReadOnly(row.flags & ReadOnly);
        memo->setWordWrap(!(row.flags & NoWordWrap));
        memo->setWantReturns(!(row.flags & NoReturns));
        memo->setDesignText(QString::fromUtf8(row.text));
        break;
    }
    case Kind::ListBox:
        static_cast<ListBoxControl*>(control)->setItemHeight(15);
        break;
    case Kind::RadioGroup:
        static_cast<RadioGroup*>(control)->setItemIndex(0);
        break;
    case Kind::Panel: {
        auto* panel = static_cast<QFrame*>(control);
        panel->setFrameShape(QFrame::NoFrame);
        // Its border is 4 px wide: the labels inside start 4 px in.
        panel->setContentsMargins(kPanelBorder, kPanelBorder, kPanelBorder, kPanelBorder);
        paintBackground(panel, row.background);
        break;
    }
    case Kind::Edit:
        static_cast<EditField*>(control)->setText(QString::fromUtf8(row.text));
        break;
    case Kind::ScrollBar:
        control->setFocusPolicy(Qt::StrongFocus);
        break;
    case Kind::RadioButton:
        static_cast<QRadioButton*>(control)->setChecked(row.flags & Checked);
        break;
    case Kind::Label:
    case Kind::GroupBox:
    case Kind::UpDown:
        break;
    }
    if (row.flags & Hidden)
        keepOutOfSight(control);
    if (row.flags & Disabled)
        control->setEnabled(false);
}

// Stores the control in the row's member; a kind that does not fit the member's
// type is a fault in the table above.
void bind(TForm1& form, const ControlRow& row, QWidget* control)
{
    std::visit(
        [&](auto member) {
            using Control = std::remove_pointer_t<std::remove_reference_t<decltype(form.*member)>>;
            auto* typed = dynamic_cast<Control*>(control);
            if (typed == nullptr)
                throw std::logic_error(std::string("layout row of the wrong kind: ") + row.name);
            form.*member = typed;
        },
        row.slot);
}

} // namespace

void TForm1::createControls()
{
    // The controls sit at fixed places on a plain widget: resizing the frame
    // never moves or stretches them.
    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    ClientArea->setFont(m_windowFont);
    paintBackground(ClientArea, kTeal);
    setCentralWidget(ClientArea);

    std::map<std::string, QWidget*> made{{"Form1", ClientArea}};
    for (const ControlRow& row : kForm1Layout) {
        if (row.part != Part::Window)
            continue;
        QWidget* control = makeControl(row, made.at(row.parent));
        applyRow(row, control);
        bind(*this, row, control);
        made[row.name] = control;
    }

    QWidget* previous = nullptr;
    for (const char* name : kForm1TabOrder) {
        QWidget* control = made.at(name);
        // A radio group's stops are its items, in their order.
        QList<QWidget*> stops{control};
        if (auto* group = qobject_cast<RadioGroup*>(control)) {
            stops.clear();
            for (int item = 0; item < group->count(); ++item)
                stops.push_back(group->button(item));
        }
        for (QWidget* stop : stops) {
            if (previous != nullptr)
                QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    }
}

namespace {

// Makes one menu row's item, placed before `before` (at the end when null).
QAction* makeMenuItem(TForm1& form, QMenu& menu, const MenuRow& row, QAction* before)
{
    const bool separator = std::string_view(row.caption) == "-";
    auto* item = new QAction(separator ? QString() : QString::fromUtf8(row.caption), &menu);
    item->setSeparator(separator);
    item->setObjectName(QString::fromLatin1(row.name));
    item->setCheckable(row.checkable);
    if (*row.shortcut != '\0') {
        item->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
        form.addAction(item);
    }
    menu.insertAction(before, item);
    if (row.slot != nullptr)
        form.*row.slot = item;
    return item;
}

} // namespace

void TForm1::createMenu()
{
    QMenuBar* bar = menuBar();
    bar->setFont(QFont());
    for (const MenuColumn& column : kForm1Menu) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(column.caption));
        menu->setObjectName(QString::fromLatin1(column.name));
        if (column.slot != nullptr)
            this->*column.slot = menu;
        for (const MenuRow& row : column.items)
            if (row.part == Part::Window)
                makeMenuItem(*this, *menu, row, nullptr);
    }
}

void TForm1::createRunSupportItems()
{
    if (ResultLine != nullptr)
        return;
    for (const ControlRow& row : kForm1Layout) {
        if (row.part != Part::RunSupport)
            continue;
        QWidget* parent = std::string_view(row.parent) == "Form1"
                              ? ClientArea
                              : ClientArea->findChild<QWidget*>(QString::fromLatin1(row.parent));
        QWidget* control = makeControl(row, parent);
        applyRow(row, control);
        bind(*this, row, control);
        if (!(row.flags & Hidden))
            control->show();
    }
    // Each item goes where its row stands: before the next row the window made.
    for (const MenuColumn& column : kForm1Menu) {
        auto* menu = menuBar()->findChild<QMenu*>(QString::fromLatin1(column.name));
        const auto rows = column.items;
        for (auto row = rows.begin(); row != rows.end(); ++row) {
            if (row->part != Part::RunSupport)
                continue;
            QAction* before = nullptr;
            for (auto next = row + 1; next != rows.end() && before == nullptr; ++next)
                if (next->part == Part::Window)
                    before = menu->findChild<QAction*>(QString::fromLatin1(next->name),
                                                       Qt::FindDirectChildrenOnly);
            makeMenuItem(*this, *menu, *row, before);
        }
    }
}

} // namespace tarnvell::ui
