/*
 * Keeps a column of radio buttons in a captioned box and turns the button group's signals into one
 * click signal. A button's id in the group is also its index in m_buttons, so item numbers pass
 * between the two unchanged. Two flags link the handlers: m_settingByCode mutes a selection made
 * by code, and m_selectedNow tells the click handler that the selection has already been reported.
 */
#include "ui/controls/RadioGroup.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QRadioButton>

#include <utility>

namespace tarnvell::ui {

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this))
{
    int id = 0;
    for (const QString& item : items) {
        auto* button = new QRadioButton(item, this);
        button->setFocusPolicy(Qt::TabFocus);
        m_group->addButton(button, id++);
        m_buttons.push_back(button);
    }
    connect(m_group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked && !m_settingByCode) {
            m_selectedNow = true;
            emit clicked();
        }
    });
    // A click on an item comes after its selection, if it made one.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int) {
        const bool selectedNow = std::exchange(m_selectedNow, false);
        if (!selectedNow && m_clicksOnSelected)
            emit clicked();
    });
}

int RadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    m_settingByCode = true;
    if (index >= 0 && index < count()) {
        m_buttons[static_cast<size_t>(index)]->setChecked(true);
    } else if (QAbstractButton* checked = m_group->checkedButton()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for
        // this one change. An index such as -1 thus leaves no item selected.
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
    m_settingByCode = false;
}

void RadioGroup::arrangeButtons()
{
    // With no items the divisions below would be by zero.
    if (m_buttons.empty())
        return;
    // One column: the space under the caption is shared out evenly, the rest of
    // the division split above and below.
    const int fontHeight = QFontMetrics(font()).height();
    const int perColumn = count();
    // With height 122, font height 15 and 4 items, room is 102: each button gets 25, and of the 2
    // left over 1 goes above, so topMargin is 17.
    const int room = height() - fontHeight - 5;
    const int buttonHeight = room / perColumn;
    const int topMargin = fontHeight + 1 + (room % perColumn) / 2;
    const int buttonWidth = width() - 10;
    for (int i = 0; i < perColumn; ++i)
        m_buttons[static_cast<size_t>(i)]->setGeometry(8, topMargin + i * buttonHeight, buttonWidth,
                                                       buttonHeight);
}

void RadioGroup::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    arrangeButtons();
}

} // namespace tarnvell::ui
