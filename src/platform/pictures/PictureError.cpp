/*
 * Builds the Japanese messages for a picture file that cannot be opened, is damaged or is too
 * large.
 */
#include "platform/pictures/PictureError.h"

#include <QFile>

namespace tarnvell::platform {

namespace {

std::string shown(const std::string& path)
{
    // The path is in the file system's encoding; toStdString gives UTF-8 to join to the text.
    return QFile::decodeName(QByteArray::fromStdString(path)).toStdString();
}

} // namespace

std::string pictureOpenErrorText(const std::string& path)
{
    return "ファイル " + shown(path) + " を開けません。";
}

std::string pictureDamagedErrorText(const std::string& path, const std::string& kind)
{
    return shown(path) + " は" + kind + "として読み込めません。ファイルが壊れているか、" + kind +
           "ではありません。";
}

std::string pictureTooLargeErrorText(const std::string& path)
{
    return shown(path) + " の画像は大きすぎて表示できません。";
}

} // namespace tarnvell::platform
