#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>

namespace tarnvell::ui {

// File names and the texts built from them are bytes; widgets show them decoded
// the way the OS decodes names, and text the user types is encoded back the same way.
inline QString displayText(const std::string& bytes)
{
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

inline std::string typedBytes(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

} // namespace tarnvell::ui
