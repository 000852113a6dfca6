/*
 * Stores the role as a dynamic property on the widget and answers Qt's accessibility lookups from
 * it, through a factory installed once, on the first call.
 */
#include "ui/AccessibleRole.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace tarnvell::ui {

namespace {

const char* const kRole = "tarnvellAccessibleRole";

QAccessibleInterface* withGivenRole(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr)
        return nullptr;
    const QVariant role = widget->property(kRole);
    // Null passes the object on to Qt's other factories, so a widget without the property keeps
    // its usual role.
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
}

} // namespace

void setAccessibleRole(QWidget* control, QAccessible::Role role)
{
    static const bool installed = [] {
        QAccessible::installFactory(withGivenRole);
        return true;
    }();
    Q_UNUSED(installed);
    control->setProperty(kRole, static_cast<int>(role));
}

} // namespace tarnvell::ui
