#include "platform/MinimizeName.h"

#include <QFile>
#include <QFontMetrics>

#include <vector>

namespace tarnvell::platform {

namespace {

int widthOf(const QFontMetrics& metrics, const std::string& text)
{
    return metrics.horizontalAdvance(
        QFile::decodeName(QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size()))));
}

} // namespace

std::string MinimizeName(const std::string& path, const QFont& font, int maxWidth)
{
    const QFontMetrics metrics(font);
    if (widthOf(metrics, path) <= maxWidth)
        return path;

    // Split into the root ("/" or nothing), the folders, and the last part (the
    // file name, or empty for a folder text ending in "/").
    const bool rooted = !path.empty() && path.front() == '/';
    const size_t lastSlash = path.rfind('/');
    const std::string name = lastSlash == std::string::npos ? path : path.substr(lastSlash + 1);
    std::vector<std::string> folders;
    if (lastSlash != std::string::npos) {
        size_t start = rooted ? 1 : 0;
        while (start < lastSlash) {
            const size_t slash = path.find('/', start);
            folders.push_back(path.substr(start, slash - start));
            start = slash + 1;
        }
    }

    const std::string root = rooted ? "/" : "";
    std::string result = path;
    // Drop folders from the left until the rest fits.
    // A folder text keeps its last folder: it is the part that names the place.
    const size_t droppable = name.empty() && !folders.empty() ? folders.size() - 1 : folders.size();
    for (size_t dropped = 1; dropped <= droppable; ++dropped) {
        std::string rest;
        for (size_t i = dropped; i < folders.size(); ++i)
            rest += folders[i] + "/";
        result = root + ".../" + rest + name;
        if (widthOf(metrics, result) <= maxWidth)
            return result;
    }
    if (!root.empty()) {
        result = ".../" + name;
        if (name.empty() && !folders.empty())
            result = ".../" + folders.back() + "/";
    }
    return result;
}

} // namespace tarnvell::platform
