#pragma once

#include <QGroupBox>
#include <QStringList>

#include <vector>

class QButtonGroup;
class QRadioButton;

namespace tarnvell::ui {

// A captioned group of radio buttons in one column, spread evenly over the
// group's height. Its click signal fires when the user selects another item;
// selecting the item already selected fires only where clicksOnSelected is
// set; setting the item by code fires nothing.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

    int itemIndex() const;
    void setItemIndex(int index);
    int count() const { return static_cast<int>(m_buttons.size()); }
    QRadioButton* button(int index) const { return m_buttons.at(static_cast<size_t>(index)); }

    // A click on the item already selected fires the click signal too.
    void setClicksOnSelected(bool on) { m_clicksOnSelected = on; }

    // Lays the items out for the group's size and the height of its font.
    void arrangeButtons();

signals:
    void clicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QButtonGroup* m_group;
    std::vector<QRadioButton*> m_buttons;
    bool m_settingByCode = false;
    bool m_clicksOnSelected = false;
    bool m_selectedNow = false;
};

} // namespace tarnvell::ui
