#pragma once

// The fonts and texts of Windows metafiles on this system: which installed
// family stands in for a Windows face, and what a text's bytes mean in its
// font's character set. All the knowledge of Windows fonts is kept here.

#include <QString>
#include <QStringList>

#include <string>

namespace tarnvell::platform::wmf {

constexpr int kSymbolCharset = 2;
constexpr int kShiftJisCharset = 128;

// The families to ask for, best first, for a face name (already decoded),
// its character set and its pitch-and-family byte. Metric-compatible
// families stand in for the common Windows faces, so texts keep their
// widths; an unknown face gets one of its family and character set.
QStringList familiesFor(const QString& face, int charset, int pitchAndFamily);

// The face name of a font record, decoded from its character set.
QString decodeFaceName(const std::string& bytes, int charset);

// A text of a metafile as Unicode. The bytes of a symbol font (Symbol,
// Wingdings) stand for the characters that font draws at those codes, and
// stay blank where Unicode has no such character or the font is not known;
// others are decoded from the character set's code page, where bytes that do
// not decode become U+FFFD, so a damaged text still shows where it stands.
QString decodeMetafileText(const std::string& bytes, int charset, const QString& face);

} // namespace tarnvell::platform::wmf
