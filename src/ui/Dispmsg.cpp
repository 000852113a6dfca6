#include "ui/Dispmsg.h"

#include "platform/pictures/MetafilePicture.h"
#include "ui/FocusMark.h"
#include "ui/WindowStyle.h"
#include "ui/controls/MemoField.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTextOption>

#include <cmath>

namespace tarnvell::ui {

namespace {

constexpr int kDesignPixelsPerInch = 120;

} // namespace

TForm3::TForm3(CommandChannel edit2, QWidget* parent, int pixelsPerInch)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_edit2(std::move(edit2)),
      m_pixelsPerInch(pixelsPerInch > 0 ? pixelsPerInch : platform::screenPixelsPerInch())
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("ファイル情報"));
    setAutoFillBackground(true);
    useProgramPalette(this);
    setColour(this, QPalette::Window, kTeal);
    setColour(this, QPalette::WindowText, Qt::black);
    setFont(pixelFont(scaled(15), false));
    createControls();
    showFocusMarks(*this);
    fitToControls();
}

int TForm3::scaled(int designPixels) const
{
    // Rounded as the framework scales forms: design * density / 120.
    return static_cast<int>(std::lround(static_cast<double>(designPixels) * m_pixelsPerInch /
                                        kDesignPixelsPerInch));
}

void TForm3::createControls()
{
    auto fontOf = [this](int pixels, bool bold) { return pixelFont(scaled(pixels), bold); };
    auto rect = [this](int left, int top, int width, int height) {
        return QRect(scaled(left), scaled(top), scaled(width), scaled(height));
    };
    auto label = [&](const QString& text, QRect geometry, bool yellowBold) {
        auto* control = new QLabel(text, this);
        control->setGeometry(geometry);
        if (yellowBold) {
            control->setFont(fontOf(17, true));
            setColour(control, QPalette::WindowText, kYellow);
        }
        return control;
    };
    // Memo1..Memo4: centred, one line, not tab stops. Memo5/Memo6: right-aligned.
    auto memo = [&](const QString& designText, QRect geometry, int fontPixels, bool centred) {
        auto* control = new MemoField(this);
        control->setGeometry(geometry);
        control->setFont(fontOf(fontPixels, true));
        QPalette palette = control->palette();
        palette.setColor(QPalette::Text, Qt::black);
        palette.setColor(QPalette::Base, Qt::white);
        control->setPalette(palette);
        control->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        control->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        if (centred) {
            // The pixel sizes keep the memo defaults: word wrap, Enter accepted.
            control->setWordWrap(false);
            control->setWantReturns(false);
            control->setCentred(true);
            control->setFocusPolicy(Qt::ClickFocus);
        } else {
            QTextOption option = control->document()->defaultTextOption();
            option.setAlignment(Qt::AlignRight);
            control->document()->setDefaultTextOption(option);
        }
        control->setDesignText(designText);
        return control;
    };
    auto button = [&](const QString& caption, QRect geometry, const QString& hint) {
        auto* control = new QPushButton(caption, this);
        control->setGeometry(geometry);
        control->setFont(fontOf(18, true));
        setColour(control, QPalette::ButtonText, Qt::black);
        control->setToolTip(hint);
        control->setAutoDefault(false);
        control->setDefault(false);
        pressOnEnter(control);
        return control;
    };

    // The photo's rows sit below the picture size; the buttons and the bottom
    // margin's label move down by their height, nothing above them moves.
    constexpr int kPhotoRows = 96;
    Label1 = label(QStringLiteral("ファイル名"), rect(0, 15, 79, 17), true);
    Label2 = label(QStringLiteral("更新年月日"), rect(2, 98, 91, 17), true);
    Label3 = label(QStringLiteral("更新時刻"), rect(10, 138, 73, 17), true);
    Label4 = label(QStringLiteral("ファイル長"), rect(0, 55, 79, 17), true);
    Button1 = button(QStringLiteral("除　外"), rect(20, 256 + kPhotoRows, 91, 41),
                     QStringLiteral("処理対象から除外"));
    Button2 = button(QStringLiteral("最後尾へ"), rect(120, 256 + kPhotoRows, 91, 41),
                     QStringLiteral("最後尾へ移動"));
    Button3 = button(QStringLiteral("キャンセル"), rect(220, 256 + kPhotoRows, 101, 41),
                     QStringLiteral("確認・キャンセル"));
    Memo2 = memo(QStringLiteral("Memo2"), rect(100, 50, 211, 27), 18, true);
    Memo3 = memo(QStringLiteral("Memo3"), rect(100, 90, 213, 27), 18, true);
    Memo4 = memo(QStringLiteral("Memo4"), rect(100, 130, 213, 27), 18, true);
    Memo1 = memo(QStringLiteral("Memo1"), rect(100, 10, 211, 27), 18, true);
    Panel1 = new QFrame(this);
    Panel1->setGeometry(rect(320, 0, 8, 225));
    Panel1->setFrameShape(QFrame::NoFrame);
    Memo5 = memo(QStringLiteral("Memo5"), rect(136, 168, 177, 25), 17, false);
    Memo6 = memo(QStringLiteral("Memo6"), rect(136, 200, 177, 25), 17, false);
    Label5 = label(QStringLiteral("画像寸法"), rect(8, 168, 73, 17), true);
    Label6 = label(QStringLiteral("W ="), rect(96, 168, 31, 17), true);
    Label7 = label(QStringLiteral("H ="), rect(96, 200, 29, 17), true);
    Label8 = label(QStringLiteral("　　　"), rect(288, 296 + kPhotoRows, 30, 15), false);
    Label9 = label(QStringLiteral("撮影日時"), rect(10, 240, 73, 17), true);
    Memo7 = memo(QStringLiteral("Memo7"), rect(100, 234, 213, 27), 18, true);
    // The camera's name is often long: its field takes the whole width, under its label.
    Label10 = label(QStringLiteral("メーカー・機種"), rect(10, 272, 119, 17), true);
    Memo8 = memo(QStringLiteral("Memo8"), rect(8, 292, 305, 27), 18, true);

    const std::pair<QWidget*, const char*> names[] = {
        {Label1, "Label1"}, {Label2, "Label2"}, {Label3, "Label3"}, {Label4, "Label4"},
        {Button1, "Button1"}, {Button2, "Button2"}, {Button3, "Button3"}, {Memo2, "Memo2"},
        {Memo3, "Memo3"}, {Memo4, "Memo4"}, {Memo1, "Memo1"}, {Panel1, "Panel1"},
        {Memo5, "Memo5"}, {Memo6, "Memo6"}, {Label5, "Label5"}, {Label6, "Label6"},
        {Label7, "Label7"}, {Label8, "Label8"}, {Label9, "Label9"}, {Memo7, "Memo7"},
        {Label10, "Label10"}, {Memo8, "Memo8"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(QString::fromLatin1(name));

    // Screen readers name each field by the label before it.
    const std::pair<QWidget*, QString> spoken[] = {
        {Memo1, Label1->text()}, {Memo2, Label4->text()}, {Memo3, Label2->text()},
        {Memo4, Label3->text()}, {Memo5, Label5->text() + QStringLiteral(" W")},
        {Memo6, Label5->text() + QStringLiteral(" H")}, {Memo7, Label9->text()},
        {Memo8, Label10->text()}};
    for (const auto& [field, name] : spoken)
        field->setAccessibleName(name);

    // The commands have keys of their own, for a window reached by keyboard:
    // Delete excludes, End sends to the end, Escape cancels. A field being
    // typed in keeps its own Delete and End.
    const std::pair<QKeySequence, QPushButton*> keys[] = {
        {QKeySequence(Qt::Key_Delete), Button1},
        {QKeySequence(Qt::Key_End), Button2},
        {QKeySequence(Qt::Key_Escape), Button3}};
    for (const auto& [sequence, command] : keys) {
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, command, &QPushButton::click);
    }

    // Tab order: the three buttons, the size, date, time and name fields, the
    // panel, then the two picture sizes.
    QWidget* const order[] = {Button1, Button2, Button3, Memo2, Memo3, Memo4, Memo1, Panel1, Memo5, Memo6};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // When the user brings the window to the front, the keyboard lands on
    // キャンセル, not on a command that changes the list.
    Button3->setFocus();

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
}

void TForm3::fitToControls()
{
    // The client area reaches just to the right and bottom edges of the controls.
    int right = 0;
    int bottom = 0;
    for (const QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        right = std::max(right, child->geometry().right() + 1);
        bottom = std::max(bottom, child->geometry().bottom() + 1);
    }
    setFixedSize(right, bottom);
}

void TForm3::sendCommand(const std::string& command)
{
    if (m_edit2)
        m_edit2(command);
    close();
}

void TForm3::Button1Click()
{
    sendCommand("1");
}

void TForm3::Button2Click()
{
    sendCommand("2");
}

void TForm3::Button3Click()
{
    sendCommand("");
}

} // namespace tarnvell::ui
