/*
 * Holds the logic of a file dialog's filters without showing a dialog. A filter string is a list
 * of labels and patterns separated by bars, which parseFileFilter pairs into rows.
 * matchesFilterPattern then tests a file name against one row's pattern, which may hold several
 * wildcards separated by semicolons.
 */
#include "platform/OpenFileDialog.h"

#include "platform/AnsiWidth.h"

namespace tarnvell::platform {

std::vector<FileFilterRow> parseFileFilter(const std::string& filter)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= filter.size()) {
        const size_t bar = filter.find('|', start);
        const size_t end = bar == std::string::npos ? filter.size() : bar;
        parts.push_back(filter.substr(start, end - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    std::vector<FileFilterRow> rows;
    // Parts pair up as label and pattern, so "A|*.a|B" gives one row and the unpaired "B" is
    // dropped. An empty filter gives no rows.
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        rows.push_back({parts[i], parts[i + 1]});
    return rows;
}

namespace {

// Wildcard match of "*" and "?" over bytes, letters compared as lower case.
bool wildcardMatch(const std::string& name, const std::string& pattern)
{
    // A "?" takes one byte, so a character of three UTF-8 bytes needs three of them.
    const std::string text = asciiLower(name);
    const std::string wild = asciiLower(pattern);
    size_t t = 0;
    size_t p = 0;
    size_t starAt = std::string::npos;
    size_t resumeAt = 0;
    while (t < text.size()) {
        if (p < wild.size() && (wild[p] == '?' || wild[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < wild.size() && wild[p] == '*') {
            starAt = p++;
            resumeAt = t;
        } else if (starAt != std::string::npos) {
            // On a mismatch the latest star swallows one more byte and matching resumes behind it.
            // For "abbc" against "a*bc", the star first takes nothing, fails at the second "b",
            // then takes the first "b" and succeeds. Earlier stars never need another try.
            p = starAt + 1;
            t = ++resumeAt;
        } else {
            return false;
        }
    }
    // Stars left over at the end of the name match nothing, so "a*" accepts "a".
    while (p < wild.size() && wild[p] == '*')
        ++p;
    return p == wild.size();
}

} // namespace

bool matchesFilterPattern(const std::string& name, const std::string& pattern)
{
    size_t start = 0;
    while (start <= pattern.size()) {
        const size_t semicolon = pattern.find(';', start);
        const size_t end = semicolon == std::string::npos ? pattern.size() : semicolon;
        // Empty pieces, as in "*.jpg;;*.png", match no name.
        const std::string one = pattern.substr(start, end - start);
        // "*.*" is the dialog's "all files", names without a dot included.
        if (one == "*.*" || one == "*" || (!one.empty() && wildcardMatch(name, one)))
            return true;
        if (semicolon == std::string::npos)
            break;
        start = semicolon + 1;
    }
    return false;
}

OpenFileDialogSettings fileSelectionDialogSettings()
{
    OpenFileDialogSettings settings;
    settings.title = "ファイル選択（複数可）";
    // Each label must be followed by its pattern, or parseFileFilter pairs every later row
    // wrongly.
    settings.filter = "All Files(*.*)|*.*|Jpg(*.Jpg)|*.jpg|Bmp(*.Bmp)|*.bmp|Gif(*.Gif)|*.gif|Img(*.Img)|*.img|Wmf(*.Wmf)|*.wmf|Tif(*.Tif)|*.tif|Mac(*.Mac)|*.mac|Kodak Photo CD(*.pcd)|*.pcd|Adobe Photshop(*.psd)|*.psd|Adobe PhotDeluxe(*.pdd)|*.PDD|Micrografx(*.drw)|*.drw|DIB(*.dib)|*.dib|PhotMagic(*.ppf)|*.ppf";
    settings.filterIndex = 1;
    settings.options =
        OptionHideReadOnly | OptionAllowMultiSelect | OptionFileMustExist | OptionEnableSizing;
    return settings;
}

} // namespace tarnvell::platform
