#pragma once

#include <QDateTime>
#include <QLocale>

#include <string>

namespace tarnvell::platform {

// Date, time and number texts of the user's locale (QLocale()).

// The user's locale for texts and collation. The C locale writes counts without
// a group separator and collates by code point, so English stands in for it.
QLocale userLocale();

// The short date format; yyyy/MM/dd in the C locale.
QString shortDateFormat();
// The locale's short time format with seconds after the minutes.
QString longTimeFormat();

std::string DateToStr(const QDateTime& value);
std::string TimeToStr(const QDateTime& value);

// A date text, one space and a time text, read back with the same formats.
// Throws ConvertError("'<text>' は日付または時刻ではありません").
QDateTime StrToDateTime(const std::string& text);

// A count with the locale's group separator and no decimals ("%.0n").
std::string formatCount(double value);

} // namespace tarnvell::platform
