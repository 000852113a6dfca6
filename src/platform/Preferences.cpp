/*
 * Keeps a single yes-or-no sorting preference in an INI file, opening the settings afresh at
 * m_path for each read or write, so no value is cached between calls.
 */
#include "platform/Preferences.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace tarnvell::platform {

namespace {

const QString kShootingTime = QStringLiteral("sort/dateOrderByShootingTime");

} // namespace

QString Preferences::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/tarnvell/tarnvell.conf");
}

bool Preferences::dateOrderByShootingTime() const
{
    const QSettings settings(m_path, QSettings::IniFormat);
    // A missing key reads as false.
    return settings.value(kShootingTime, false).toBool();
}

void Preferences::setDateOrderByShootingTime(bool on)
{
    QSettings settings(m_path, QSettings::IniFormat);
    settings.setValue(kShootingTime, on);
    // Writes the change out before returning.
    settings.sync();
}

} // namespace tarnvell::platform
