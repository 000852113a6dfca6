#pragma once

#include <QString>

#include <utility>

namespace tarnvell::platform {

// The few choices the program remembers from one start to the next, in a small
// settings file of the user's configuration folder. Every other setting
// starts from its default at each start. A file that cannot be read gives the
// defaults; one that cannot be written leaves the choice for this start only.
class Preferences {
public:
    explicit Preferences(QString path) : m_path(std::move(path)) {}

    // $XDG_CONFIG_HOME/tarnvell/tarnvell.conf (~/.config when unset).
    static QString defaultPath();
    const QString& path() const { return m_path; }

    // The date orders go by the photos' shooting time (ソート menu).
    bool dateOrderByShootingTime() const;
    void setDateOrderByShootingTime(bool on);

private:
    QString m_path;
};

} // namespace tarnvell::platform
