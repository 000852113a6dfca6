#include "ui/Renname1.h"

#include "list/FileSelection.h"
#include "list/SortOrders.h"
#include "platform/MinimizeName.h"
#include "ui/MainWindowRules.h"
#include "ui/PreviewInfoView.h"
#include "ui/WindowStyle.h"
#include "ui/controls/ByteText.h"
#include "ui/controls/EditField.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/MemoField.h"
#include "ui/controls/RadioGroup.h"
#include "ui/controls/ScrollBarControl.h"
#include "ui/controls/UpDownControl.h"

#include "platform/LocaleFormats.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>

namespace tarnvell::ui {

namespace {

// The client area the layout was drawn in: the outer 803 x 589 less a sizeable
// frame, the caption and the menu bar of the system it was drawn on.
constexpr int kClientWidth = 795;
constexpr int kClientHeight = 538;

// Foreground colour of a control: its own text, group captions and labels. A
// disabled control keeps the greyed text of the style, so that disabled groups
// and selectors look unusable.
void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, colour);
        palette.setColor(group, QPalette::ButtonText, colour);
        palette.setColor(group, QPalette::Text, colour);
    }
    widget->setPalette(palette);
}

void setBackground(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// Labels size themselves to their text from their top-left corner.
QLabel* makeLabel(QWidget* parent, const QString& text, int left, int top, const QColor& colour,
                  const QFont& font)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    setTextColour(label, colour);
    label->move(left, top);
    label->adjustSize();
    return label;
}

void setLabelText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->adjustSize();
}

MemoField* makeMemo(QWidget* parent, const QString& designText, const QRect& geometry,
                    const QString& hint, bool centred, bool readOnly)
{
    auto* memo = new MemoField(parent);
    memo->setGeometry(geometry);
    memo->setFont(pixelFont(15, true));
    setTextColour(memo, Qt::black);
    setBackground(memo, QPalette::Base, Qt::white);
    memo->setCentred(centred);
    memo->setReadOnly(readOnly);
    if (!hint.isEmpty())
        memo->setToolTip(hint);
    memo->setDesignText(designText);
    return memo;
}

QGroupBox* makeGroup(QWidget* parent, const QString& caption, const QRect& geometry,
                     const QColor& colour)
{
    auto* group = new QGroupBox(caption, parent);
    group->setGeometry(geometry);
    group->setFont(pixelFont(15, true));
    setTextColour(group, colour);
    return group;
}

QPushButton* makeButton(QWidget* parent, const QString& caption, const QRect& geometry,
                        const QString& hint, const QColor& colour)
{
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    button->setFont(pixelFont(15, true));
    setTextColour(button, colour);
    button->setToolTip(hint);
    button->setAutoDefault(false);
    pressOnEnter(button);
    return button;
}

} // namespace

void installFontSubstitutions()
{
    // fontconfig would otherwise pick a Latin face for the Japanese font name, and
    // wider faces than the designed ones for the two Windows fonts of the about
    // labels; these keep the widths the layout was drawn for.
    const std::pair<QString, QString> substitutions[] = {
        {kJapaneseFont, QStringLiteral("IPAPGothic")},
        {QStringLiteral("Courier"), QStringLiteral("Nimbus Mono PS")},
        {QStringLiteral("MS Serif"), QStringLiteral("Nimbus Roman")},
    };
    for (const auto& [name, substitute] : substitutions) {
        if (!QFont::substitutes(name).contains(substitute, Qt::CaseInsensitive))
            QFont::insertSubstitution(name, substitute);
    }
}

TForm1::TForm1(platform::MessageBoxes& boxes, platform::HelpViewer& help,
               const platform::Clock& clock, QWidget* parent)
    : QMainWindow(parent),
      m_naming(m_state, *this),
      m_batchRun(m_state, *this, m_naming, boxes, clock),
      m_reordering(m_state, *this, *this, boxes),
      m_boxes(&boxes),
      m_help(&help),
      m_clock(&clock),
      m_windowFont(pixelFont(18, false))
{
    installFontSubstitutions();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tarnvell"));
    // A sizeable frame with the system menu and minimise button, no maximise.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(m_windowFont);
    createControls();
    createMenu();
    setTabOrder();
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    connectEvents();
    runHandler([this] { Form1Create(); });
}

TForm1::~TForm1() = default;

void TForm1::setForm3(TForm3* form3)
{
    m_form3 = form3;
    m_infoView = form3 ? std::make_unique<PreviewInfoView>(*form3, Image1, Image2, Edit2) : nullptr;
}

list::InfoView& TForm1::infoView()
{
    if (!m_infoView)
        throw platform::Error("file information window missing");
    return *m_infoView;
}

void TForm1::createControls()
{
    // The controls sit at fixed places on a plain widget: resizing the frame
    // never moves or stretches them.
    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    ClientArea->setAutoFillBackground(true);
    ClientArea->setFont(m_windowFont);
    QPalette palette = ClientArea->palette();
    palette.setColor(QPalette::Window, kTeal);
    ClientArea->setPalette(palette);
    setCentralWidget(ClientArea);
    QWidget* form = ClientArea;
    const QFont bold15 = pixelFont(15, true);

    Label1 = makeLabel(form, QStringLiteral("ファイル数"), 8, 96, kAqua, bold15);
    QFont courier = pixelFont(23, true, QStringLiteral("Courier"));
    courier.setItalic(true);
    courier.setUnderline(true);
    Label14 = makeLabel(form, QStringLiteral("Tarnvellexe"), 640, 464, kAqua, courier);
    QFont serif = pixelFont(18, true, QStringLiteral("MS Serif"));
    serif.setItalic(true);
    serif.setUnderline(true);
    Label15 = makeLabel(form, QStringLiteral("2002.9  Ver 1.2"), 656, 496, kAqua, serif);

    Image1 = new QLabel(form);
    Image1->setGeometry(160, 332, 220, 180);
    Image1->setScaledContents(true);
    Image2 = new QLabel(form);
    Image2->setGeometry(176, 48, 41, 25);
    Image2->hide();

    Button1 = makeButton(form, QStringLiteral("ファイル選択"), {8, 48, 137, 33},
                         QStringLiteral("ファイル選択"), Qt::black);
    Memo5 = makeMemo(form, QStringLiteral("Memo5"), {8, 8, 361, 25},
                     QStringLiteral("ホルダー(元）"), false, true);
    setBackground(Memo5, QPalette::Base, kSilver);
    Memo5->setFocusPolicy(Qt::ClickFocus);

    ListBox1 = new ListBoxControl(form);
    ListBox1->setGeometry(10, 120, 135, 401);
    ListBox1->setFont(bold15);
    ListBox1->setItemHeight(15);
    ListBox1->setToolTip(QStringLiteral("選択ファイルリスト"));
    ListBox1->setFocusPolicy(Qt::ClickFocus);

    // GroupBox1: name part, digits, extension.
    GroupBox1 = makeGroup(form, QStringLiteral(" ファイル名指定 "), {392, 256, 241, 133}, kAqua);
    Label2 = makeLabel(GroupBox1, QStringLiteral("ファイル名部"), 24, 36, kYellow, bold15);
    Label3 = makeLabel(GroupBox1, QStringLiteral("数値名部桁数"), 16, 72, kYellow, bold15);
    Label4 = makeLabel(GroupBox1, QStringLiteral("拡張子部"), 44, 104, kYellow, bold15);
    Memo1 = makeMemo(GroupBox1, QStringLiteral("Memo1"), {124, 32, 89, 25},
                     QStringLiteral("ファイル名頭部"), true, false);
    // One-line fields: a long name part or extension scrolls sideways and is used
    // whole, never cut where a wrapped line would end.
    Memo1->setWordWrap(false);
    Memo1->setWantReturns(false);
    Memo2 = makeMemo(GroupBox1, QStringLiteral("Memo2"), {124, 64, 49, 25},
                     QStringLiteral("数値部桁数"), true, true);
    Memo2->setFocusPolicy(Qt::ClickFocus);
    Memo3 = makeMemo(GroupBox1, QStringLiteral("Memo3"), {124, 100, 89, 25},
                     QStringLiteral("拡張子名"), true, false);
    Memo3->setWordWrap(false);
    Memo3->setWantReturns(false);
    UpDown1 = new UpDownControl(1, 8, 4, GroupBox1);
    UpDown1->setGeometry(184, 64, 37, 29);

    // GroupBox2: start value and step.
    GroupBox2 = makeGroup(form, QStringLiteral(" 数値名部詳細 "), {392, 400, 241, 113}, kAqua);
    Label5 = makeLabel(GroupBox2, QStringLiteral("初期数値"), 8, 40, kYellow, bold15);
    Label6 = makeLabel(GroupBox2, QStringLiteral("ステップ"), 16, 80, kYellow, bold15);
    Memo4 = makeMemo(GroupBox2, QStringLiteral("Memo4"), {80, 36, 57, 25},
                     QStringLiteral("初期数値（整数）"), true, true);
    Memo7 = makeMemo(GroupBox2, QStringLiteral("Memo7"), {80, 76, 57, 25},
                     QStringLiteral("増加ステップ（整数）"), true, true);
    ScrollBar1 = new ScrollBarControl(0, 1000, 1, GroupBox2);
    ScrollBar1->setGeometry(144, 40, 81, 25);
    ScrollBar1->setFocusPolicy(Qt::StrongFocus);
    ScrollBar2 = new ScrollBarControl(1, 100, 2, GroupBox2);
    ScrollBar2->setGeometry(144, 76, 81, 25);
    ScrollBar2->setFocusPolicy(Qt::StrongFocus);

    // GroupBox3: the resulting name.
    GroupBox3 = makeGroup(form, QStringLiteral(" 設定ファイル名 "), {392, 136, 241, 105}, kAqua);
    Memo8 = makeMemo(GroupBox3, QStringLiteral("Memo8"), {52, 64, 165, 25},
                     QStringLiteral("設定初期ファイル名"), true, true);
    setBackground(Memo8, QPalette::Base, kSilver);
    Memo8->setWordWrap(false);
    Memo8->setWantReturns(false);
    Memo8->setFocusPolicy(Qt::ClickFocus);
    RadioButton1 = new QRadioButton(QStringLiteral("名称＋数値"), GroupBox3);
    RadioButton1->setGeometry(24, 20, 169, 25);
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("数値＋名称"), GroupBox3);
    RadioButton2->setGeometry(24, 40, 137, 21);

    Button3 = makeButton(form, QStringLiteral("実  行"), {276, 48, 101, 33}, QStringLiteral("実行"),
                         Qt::black);

    // GroupBox4: destination.
    GroupBox4 = makeGroup(form, QStringLiteral("コピー・移動先"), {392, 12, 381, 113}, kAqua);
    Memo9 = makeMemo(GroupBox4, QStringLiteral("Memo9"), {28, 72, 337, 25},
                     QStringLiteral("ホルダー（先）"), false, false);
    Button2 = makeButton(GroupBox4, QStringLiteral("参 照"), {36, 26, 93, 39},
                         QStringLiteral("ホルダー設定"), kYellow);
    Button2->setFocusPolicy(Qt::ClickFocus);
    Edit1 = new EditField(GroupBox4);
    Edit1->setGeometry(256, 36, 73, 20);
    Edit1->setFont(pixelFont(12, false));
    setTextColour(Edit1, Qt::black);
    Edit1->setText(QStringLiteral("Edit1"));
    Edit1->hide();
    ListBox2 = new ListBoxControl(GroupBox4);
    ListBox2->setGeometry(212, 32, 25, 25);
    ListBox2->setItemHeight(15);
    ListBox2->hide();

    RadioGroup1 = new RadioGroup(
        QStringLiteral(" ﾀｲﾑｽﾀﾝﾌﾟ変更 "),
        {QStringLiteral("変更なし"), QStringLiteral("システム日時"), QStringLiteral("指定日時 ")},
        form);
    RadioGroup1->setFont(bold15);
    setTextColour(RadioGroup1, kAqua);
    RadioGroup1->setGeometry(640, 136, 137, 125);
    RadioGroup1->setToolTip(QStringLiteral("タイムスタンプ変更指定"));
    RadioGroup1->setItemIndex(0);

    // Panel1: the status panel.
    Panel1 = new QFrame(form);
    Panel1->setGeometry(276, 96, 105, 205);
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setAutoFillBackground(true);
    setBackground(Panel1, QPalette::Window, kSilver);
    QFont blue18 = pixelFont(18, true);
    Label11 = makeLabel(Panel1, QStringLiteral("【チェック】"), 12, 8, kBlue, blue18);
    const QFont red17 = pixelFont(17, true);
    Label7 = makeLabel(Panel1, QStringLiteral("Label7"), 16, 48, kRed, red17);
    Label8 = makeLabel(Panel1, QStringLiteral("Label8"), 16, 74, kRed, red17);
    QFont underlined17 = red17;
    underlined17.setUnderline(true);
    Label9 = makeLabel(Panel1, QStringLiteral("ﾀｲﾑｽﾀﾝﾌﾟ"), 12, 112, kBlue, underlined17);
    Label10 = makeLabel(Panel1, QStringLiteral("Label10"), 16, 154, kRed, red17);
    // Border width 4: the panel's client area, where its labels are placed,
    // begins 4 px inside its edge.
    Panel1->setContentsMargins(4, 4, 4, 4);
    for (QLabel* label : {Label11, Label7, Label8, Label9, Label10})
        label->move(label->pos() + Panel1->contentsRect().topLeft());

    RadioGroup2 = new RadioGroup(QStringLiteral(" ソート "),
                                 {QStringLiteral("OFF"), QStringLiteral("Ｆ名正順"),
                                  QStringLiteral("Ｆ名逆順"), QStringLiteral("Ｆ長正順"),
                                  QStringLiteral("Ｆ長逆順"), QStringLiteral("日時正順"),
                                  QStringLiteral("日時逆順")},
                                 form);
    RadioGroup2->setFont(bold15);
    setTextColour(RadioGroup2, kAqua);
    RadioGroup2->setGeometry(160, 88, 105, 217);
    RadioGroup2->setToolTip(QStringLiteral("ソート条件指定"));
    RadioGroup2->setItemIndex(0);
    RadioGroup2->setEnabled(false);

    // GroupBox5: given date and time. Its hint is never shown.
    GroupBox5 = makeGroup(form, QStringLiteral("日時指定"), {640, 276, 141, 165}, kYellow);
    setUnshownHint(GroupBox5, QStringLiteral("タイムスタンプ指定"));
    Label12 = makeLabel(GroupBox5, QStringLiteral("yy/mm/dd＝"), 8, 32, kYellow, bold15);
    Label13 = makeLabel(GroupBox5, QStringLiteral("hh:mm:ss＝"), 12, 96, kYellow, bold15);
    Memo10 = makeMemo(GroupBox5, QStringLiteral("Memo10"), {16, 56, 105, 25},
                      QStringLiteral("指定年月日"), true, false);
    Memo11 = makeMemo(GroupBox5, QStringLiteral("Memo11"), {16, 120, 109, 25},
                      QStringLiteral("指定時刻"), true, false);

    Edit2 = new EditField(form);
    Edit2->setGeometry(556, 392, 73, 26);
    Edit2->setFont(pixelFont(18, false));
    setTextColour(Edit2, Qt::black);
    Edit2->setText(QStringLiteral("Edit2"));
    Edit2->hide();

    Memo6 = makeMemo(form, QStringLiteral("Memo\n6"), {88, 88, 57, 25}, QString(), true, false);
    Memo6->setFont(pixelFont(17, true));
}

void TForm1::createMenu()
{
    QMenuBar* bar = menuBar();
    bar->setFont(QFont());
    QMenu* file = bar->addMenu(QStringLiteral("ファイル(&F)"));
    file->setObjectName(QStringLiteral("Exit1"));
    F1 = file->addAction(QStringLiteral("選択(&S)"));
    N2 = file->addSeparator();
    Exit2 = file->addAction(QStringLiteral("終了(&X)"));

    M1 = bar->addMenu(QStringLiteral("モード(&M)"));
    CopyC1 = M1->addAction(QStringLiteral("Rename(&R)"));
    CopyC2 = M1->addAction(QStringLiteral("Copy(&C)"));
    MoveM1 = M1->addAction(QStringLiteral("Move(&M)"));
    DeleteD1 = M1->addAction(QStringLiteral("Delete(&D)"));

    K1 = bar->addMenu(QStringLiteral("実行確認(&K)"));
    N1 = K1->addAction(QStringLiteral("なし(&N)"));
    T1 = K1->addAction(QStringLiteral("一括(&T)"));
    E2 = K1->addAction(QStringLiteral("個別(&E)"));

    QMenu* help = bar->addMenu(QStringLiteral("ヘルプ(&H)"));
    help->setObjectName(QStringLiteral("About1"));
    Help2 = help->addAction(QStringLiteral("ヘルプ(&H)"));
    QAction* about2 = help->addSeparator();
    about2->setObjectName(QStringLiteral("About2"));
    About3 = help->addAction(QStringLiteral("バージョン情報(&V)"));

    // Checkmarks are set by code; the items form no radio group.
    for (QAction* item : {CopyC1, CopyC2, MoveM1, DeleteD1, N1, T1, E2})
        item->setCheckable(true);

    const std::pair<QObject*, const char*> names[] = {
        {M1, "M1"}, {K1, "K1"}, {F1, "F1"}, {N2, "N2"}, {Exit2, "Exit2"}, {CopyC1, "CopyC1"},
        {CopyC2, "CopyC2"}, {MoveM1, "MoveM1"}, {DeleteD1, "DeleteD1"}, {N1, "N1"}, {T1, "T1"},
        {E2, "E2"}, {Help2, "Help2"}, {About3, "About3"}};
    for (const auto& [object, name] : names)
        object->setObjectName(QString::fromLatin1(name));
}

void TForm1::setTabOrder()
{
    // The window's tab order, group contents in their own order in between.
    QWidget* const order[] = {Button1, Memo5, ListBox1, Memo1, Memo2, Memo3, UpDown1,
                              Memo4, Memo7, ScrollBar1, ScrollBar2, Memo8, RadioButton1,
                              RadioButton2, Button3, Memo9, Button2, Edit1, ListBox2,
                              RadioGroup1->button(0), RadioGroup1->button(1),
                              RadioGroup1->button(2), RadioGroup2->button(0),
                              RadioGroup2->button(1), RadioGroup2->button(2),
                              RadioGroup2->button(3), RadioGroup2->button(4),
                              RadioGroup2->button(5), RadioGroup2->button(6), Memo10, Memo11,
                              Edit2, Memo6};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void TForm1::connectEvents()
{
    // Object names as the program has always called its controls.
    const std::pair<QWidget*, const char*> names[] = {
        {Label1, "Label1"}, {Label14, "Label14"}, {Label15, "Label15"}, {Image1, "Image1"},
        {Image2, "Image2"}, {Button1, "Button1"}, {Memo5, "Memo5"}, {ListBox1, "ListBox1"},
        {GroupBox1, "GroupBox1"}, {GroupBox2, "GroupBox2"}, {GroupBox3, "GroupBox3"},
        {Button3, "Button3"}, {GroupBox4, "GroupBox4"}, {RadioGroup1, "RadioGroup1"},
        {Panel1, "Panel1"}, {RadioGroup2, "RadioGroup2"}, {GroupBox5, "GroupBox5"},
        {Edit2, "Edit2"}, {Memo6, "Memo6"}, {Label2, "Label2"}, {Label3, "Label3"},
        {Label4, "Label4"}, {Memo1, "Memo1"}, {Memo2, "Memo2"}, {Memo3, "Memo3"},
        {UpDown1, "UpDown1"}, {Label5, "Label5"}, {Label6, "Label6"}, {Memo4, "Memo4"},
        {Memo7, "Memo7"}, {ScrollBar1, "ScrollBar1"}, {ScrollBar2, "ScrollBar2"},
        {Memo8, "Memo8"}, {RadioButton1, "RadioButton1"}, {RadioButton2, "RadioButton2"},
        {Memo9, "Memo9"}, {Button2, "Button2"}, {Edit1, "Edit1"}, {ListBox2, "ListBox2"},
        {Label11, "Label11"}, {Label7, "Label7"}, {Label8, "Label8"}, {Label9, "Label9"},
        {Label10, "Label10"}, {Label12, "Label12"}, {Label13, "Label13"},
        {Memo10, "Memo10"}, {Memo11, "Memo11"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(QString::fromLatin1(name));

    const auto on = [this](auto* sender, auto signal, void (TForm1::*handler)()) {
        connect(sender, signal, this,
                [this, handler] { runHandler([this, handler] { (this->*handler)(); }); });
    };
    const auto onPosition = [this](auto* sender, auto signal, void (TForm1::*handler)(int)) {
        connect(sender, signal, this, [this, handler](int position) {
            runHandler([this, handler, position] { (this->*handler)(position); });
        });
    };
    on(Button1, &QPushButton::clicked, &TForm1::Button1Click);
    on(F1, &QAction::triggered, &TForm1::F1Click);
    on(Memo5, &MemoField::changed, &TForm1::Memo5Change);
    on(Memo6, &MemoField::changed, &TForm1::Memo6Change);
    connect(ListBox1, &ListBoxControl::mousePressed, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position) {
                runHandler([&] { ListBox1MD(button, modifiers, position); });
            });
    on(ListBox1, &ListBoxControl::clickedEntry, &TForm1::ListBox1Click);
    on(Memo1, &MemoField::changed, &TForm1::Memo1Change);
    on(Memo2, &MemoField::changed, &TForm1::Memo2Change);
    on(Memo3, &MemoField::changed, &TForm1::Memo3Change);
    onPosition(UpDown1, &UpDownControl::clicked, &TForm1::UpDown1Click);
    on(Memo4, &MemoField::changed, &TForm1::Memo4Change);
    on(Memo7, &MemoField::changed, &TForm1::Memo7Change);
    onPosition(ScrollBar1, &ScrollBarControl::changed, &TForm1::ScrollBar1Change);
    onPosition(ScrollBar2, &ScrollBarControl::changed, &TForm1::ScrollBar2Change);
    on(RadioButton1, &QRadioButton::clicked, &TForm1::RadioButton1Click);
    on(RadioButton2, &QRadioButton::clicked, &TForm1::RadioButton2Click);
    on(Button3, &QPushButton::clicked, &TForm1::Button3Click);
    on(Button2, &QPushButton::clicked, &TForm1::Button2Click);
    on(Edit1, &EditField::changed, &TForm1::Edit1Change);
    on(Edit2, &EditField::changed, &TForm1::Edit2Change);
    on(RadioGroup1, &RadioGroup::clicked, &TForm1::RadioGroup1Click);
    on(RadioGroup2, &RadioGroup::clicked, &TForm1::RadioGroup2Click);
    on(CopyC1, &QAction::triggered, &TForm1::RenameClick);
    on(CopyC2, &QAction::triggered, &TForm1::CopyC2Click);
    on(MoveM1, &QAction::triggered, &TForm1::MoveM1Click);
    on(DeleteD1, &QAction::triggered, &TForm1::DeleteD1Click);
    on(N1, &QAction::triggered, &TForm1::N1Click);
    on(T1, &QAction::triggered, &TForm1::T1Click);
    on(E2, &QAction::triggered, &TForm1::E2Click);
    on(Help2, &QAction::triggered, &TForm1::Help2Click);
    on(Exit2, &QAction::triggered, &TForm1::Exit2Click);
    on(About3, &QAction::triggered, &TForm1::About3Click);

    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    helpKey->setContext(Qt::WindowShortcut);
    on(helpKey, &QShortcut::activated, &TForm1::showHelpContext);
}

// --- Start-up -------------------------------------------------------------

void TForm1::Form1Create()
{
    for (core::Field field : {core::Field::Memo1, core::Field::Memo2, core::Field::Memo3,
                              core::Field::Memo4, core::Field::Memo5, core::Field::Memo6,
                              core::Field::Memo7, core::Field::Memo8, core::Field::Memo9})
        clearField(field);
    ListBox1->clear();
    m_state.NamePart.clear();
    m_state.NumberPart = "0000";
    m_state.ExtPart.clear();
    m_state.Digits = 4;
    setFirstLine(core::Field::Memo2, "4");
    m_state.StartValue = 0;
    ScrollBar1->setPosition(0);
    rethrowPendingError();
    m_state.StepValue = 1;
    ScrollBar2->setPosition(1);
    rethrowPendingError();
    m_state.SortMode = 0;
    m_state.StampMode = core::StampUnchanged;
    setLabelText(Label10, QStringLiteral("変更なし"));
    Memo10->setEnabled(false);
    Memo11->setEnabled(false);
    RenameClick();
    SetConfirmMode(core::ConfirmBatch);
    fillGivenDateTime();
    ListBox1->setSorted(true);
    centreWindow();
    m_helpContext = kHelpContextStart;
    setBackground(Panel1, QPalette::Window, kPanelGrey);
}

void TForm1::fillGivenDateTime()
{
    // Two readings of the clock, as the date and the time are taken one after the other.
    const std::string date = platform::DateToStr(m_clock->now());
    Memo10->clearSilently();
    Memo10->setFirstLine(date);
    const std::string time = platform::TimeToStr(m_clock->now());
    Memo11->clearSilently();
    Memo11->setFirstLine(time);
}

void TForm1::centreWindow()
{
    const QScreen* shown = screen();
    if (shown == nullptr)
        return;
    move(centredPosition(shown->geometry().size(), kForm1OuterSize));
}

// --- Modes ------------------------------------------------------------------

void TForm1::switchMode(int32_t mode)
{
    const ModeSettings& settings = modeSettings(mode);
    m_state.Mode = settings.mode;
    Button3->setText(QString::fromUtf8(settings.button3Caption));
    setLabelText(Label7, QString::fromUtf8(settings.label7));
    setWindowTitle(QString::fromUtf8(settings.windowCaption));
    CopyC1->setChecked(mode == core::ModeRename);
    CopyC2->setChecked(mode == core::ModeCopy);
    MoveM1->setChecked(mode == core::ModeMove);
    DeleteD1->setChecked(mode == core::ModeDelete);
    GroupBox4->setTitle(QString::fromUtf8(settings.groupBox4Caption));
    Button2->setEnabled(settings.destinationEnabled);
    Memo9->setEnabled(settings.destinationEnabled);
    for (QWidget* naming : {static_cast<QWidget*>(RadioGroup1), static_cast<QWidget*>(GroupBox1),
                            static_cast<QWidget*>(GroupBox2), static_cast<QWidget*>(GroupBox3)})
        naming->setEnabled(settings.namingEnabled);
    if (modeSwitchDisablesButton3(m_state))
        Button3->setEnabled(false);
    m_helpContext = settings.helpContext;
}

void TForm1::SetConfirmMode(int32_t value)
{
    m_state.ConfirmMode = value;
    N1->setChecked(false);
    T1->setChecked(false);
    E2->setChecked(false);
    switch (value) {
    case core::ConfirmNone:
        N1->setChecked(true);
        break;
    case core::ConfirmBatch:
        T1->setChecked(true);
        break;
    case core::ConfirmEachFile:
        E2->setChecked(true);
        break;
    default:
        break;
    }
    setLabelText(Label8, QString::fromUtf8(confirmLabel(value)));
}

void TForm1::RadioGroup1Click()
{
    const StampSettings& settings = stampSettings(RadioGroup1->itemIndex());
    m_state.StampMode = settings.stampMode;
    Memo10->setEnabled(settings.givenTimeEnabled);
    Memo11->setEnabled(settings.givenTimeEnabled);
    if (settings.fillWithNow)
        fillGivenDateTime();
    setLabelText(Label10, QString::fromUtf8(settings.label10));
    m_helpContext = kHelpContextTimeStamp;
}

// --- Enabling rules -------------------------------------------------------

void TForm1::Memo5Change()
{
    Button3->setEnabled(true);
}

void TForm1::Memo6Change()
{
    if (m_state.FileCount < 1) {
        RadioGroup2->setEnabled(false);
        return;
    }
    if (m_state.Mode == core::ModeRename || m_state.Mode == core::ModeDelete)
        Button3->setEnabled(true);
    else if (!Memo9->firstLine().empty())
        Button3->setEnabled(true);
    RadioGroup2->setEnabled(true);
}

void TForm1::Edit1Change()
{
    m_state.DestFolder = Edit1->textBytes();
    setFirstLine(core::Field::Memo9, minimizeName(m_state.DestFolder, 300));
    if (!m_state.DestFolder.empty() && m_state.FileCount > 0)
        Button3->setEnabled(true);
}

// --- Naming order -----------------------------------------------------------

void TForm1::RadioButton1Click()
{
    m_naming.RadioButton1Click(RadioButton1->isChecked());
}

void TForm1::RadioButton2Click()
{
    m_naming.RadioButton2Click(RadioButton2->isChecked());
}

// --- Handlers other parts of the program fill -------------------------------

void TForm1::Button1Click()
{
    if (m_openDialog == nullptr)
        return;
    list::FileSelection(m_state, *this, *m_openDialog, *m_boxes).Button1Click();
}

void TForm1::F1Click()
{
    Button1Click();
}

void TForm1::ListBox1MD(Qt::MouseButton, Qt::KeyboardModifiers modifiers, QPoint position)
{
    // The list has already selected the entry under the pointer; a press below
    // the last entry finds none.
    if (!ListBox1->indexAt(position).isValid()) {
        m_reordering.pressFoundNoEntry();
        return;
    }
    m_reordering.ListBox1MD(modifiers.testFlag(Qt::ShiftModifier));
}

void TForm1::ListBox1Click()
{
    m_reordering.ListBox1Click();
}

list::FileDetails TForm1::ReadFileDetails(const std::string& path)
{
    return list::ReadFileDetails(path);
}

void TForm1::ShowFileInformation(const std::string& name, const list::FileDetails& details)
{
    list::ShowFileInformation(infoView(), m_state, name, details);
}

void TForm1::ShowPreview(const std::string& name)
{
    list::ShowPreview(infoView(), m_state, name);
}

void TForm1::Button2Click()
{
    if (m_form2 == nullptr)
        return;
    m_form2->Edit1()->clear();
    setFirstLine(core::Field::Memo9, std::string());
    m_state.DestFolder.clear();
    // Edit1 keeps its text and Button3 its state.
    const bool wasShown = m_form2->isVisible();
    m_form2->show();
    if (wasShown)
        m_form2->raise();
    m_form2->activateWindow();
}

void TForm1::setEdit1Text(const std::string& text)
{
    Edit1->setTextBytes(text);
}

void TForm1::clearMemo9FirstLine()
{
    setFirstLine(core::Field::Memo9, std::string());
}

void TForm1::Edit2Change()
{
    m_reordering.Edit2Change(Edit2->textBytes());
}

void TForm1::RadioGroup2Click()
{
    list::SortOrders(m_state, *this).RadioGroup2Click(RadioGroup2->itemIndex());
}

void TForm1::applySortOrder()
{
    list::SortOrders(m_state, *this).ApplySortOrder();
}

void TForm1::setOpenDialog(platform::OpenFileDialog& dialog)
{
    m_openDialog = &dialog;
    dialog.setOnShow([this] { runHandler([this] { OpenDlg1show(); }); });
}

void TForm1::OpenDlg1show()
{
    if (m_openDialog == nullptr)
        return;
    m_openDialog->setButtonText(platform::DialogButton::Accept, "＜選択実行＞");
    m_openDialog->setButtonText(platform::DialogButton::Reject, "＜キャンセル＞");
}

// --- Help, about, exit --------------------------------------------------------

void TForm1::showHelpContext()
{
    m_help->showContext(m_helpContext);
}

void TForm1::Help2Click()
{
    m_help->showContents();
}

void TForm1::About3Click()
{
    const std::string about =
        typedBytes(Label14->text()) + "\n" + typedBytes(Label15->text());
    m_boxes->MessageDlg(about, platform::MsgKind::Information, platform::MsgButtons::Ok, 0);
}

void TForm1::Exit2Click()
{
    close();
}

// --- core::MainView -----------------------------------------------------------

MemoField* TForm1::memo(core::Field field) const
{
    switch (field) {
    case core::Field::Memo1:
        return Memo1;
    case core::Field::Memo2:
        return Memo2;
    case core::Field::Memo3:
        return Memo3;
    case core::Field::Memo4:
        return Memo4;
    case core::Field::Memo5:
        return Memo5;
    case core::Field::Memo6:
        return Memo6;
    case core::Field::Memo7:
        return Memo7;
    case core::Field::Memo8:
        return Memo8;
    case core::Field::Memo9:
        return Memo9;
    case core::Field::Memo10:
        return Memo10;
    case core::Field::Memo11:
        return Memo11;
    }
    return nullptr;
}

std::string TForm1::firstLine(core::Field field) const
{
    return memo(field)->firstLine();
}

void TForm1::setFirstLine(core::Field field, const std::string& text)
{
    memo(field)->setFirstLine(text);
    rethrowPendingError();
}

void TForm1::clearField(core::Field field)
{
    memo(field)->clearSilently();
}

void TForm1::runChangeHandler(core::Field field)
{
    switch (field) {
    case core::Field::Memo1:
        Memo1Change();
        break;
    case core::Field::Memo2:
        Memo2Change();
        break;
    case core::Field::Memo3:
        Memo3Change();
        break;
    case core::Field::Memo4:
        Memo4Change();
        break;
    case core::Field::Memo5:
        Memo5Change();
        break;
    case core::Field::Memo6:
        Memo6Change();
        break;
    case core::Field::Memo7:
        Memo7Change();
        break;
    default:
        break; // Memo8 to Memo11 have no change handler.
    }
}

bool TForm1::nameBeforeNumber() const
{
    return RadioButton1->isChecked();
}

void TForm1::setButton3Enabled(bool enabled)
{
    Button3->setEnabled(enabled);
}

void TForm1::setRadioGroup2Enabled(bool enabled)
{
    RadioGroup2->setEnabled(enabled);
}

std::string TForm1::minimizeName(const std::string& path, int width) const
{
    return platform::MinimizeName(path, m_windowFont, width);
}

core::WorkingList& TForm1::listBox1()
{
    return *ListBox1;
}

core::WorkingList& TForm1::listBox2()
{
    return *ListBox2;
}

void TForm1::rethrowPendingError()
{
    if (!m_pendingError)
        return;
    const std::exception_ptr error = m_pendingError;
    m_pendingError = nullptr;
    std::rethrow_exception(error);
}

} // namespace tarnvell::ui
