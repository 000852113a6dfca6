/*
 * Turns dates, times and counts into text in the user's locale, and reads dates back. The two
 * format functions supply the patterns for both directions, so text from DateToStr and TimeToStr
 * joined by a space has the layout StrToDateTime tries first. Qt's C locale, which names no
 * country, gets fixed patterns and US English instead.
 */
#include "platform/LocaleFormats.h"

#include "platform/Error.h"

#include <QLocale>

namespace tarnvell::platform {

namespace {

bool isCLocale(const QLocale& locale)
{
    return locale.language() == QLocale::C;
}

bool hasFourDigitYear(const QString& format)
{
    return format.contains(QLatin1String("yyyy"));
}

} // namespace

QLocale userLocale()
{
    const QLocale locale;
    return isCLocale(locale) ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
}

QString shortDateFormat()
{
    const QLocale locale;
    if (isCLocale(locale))
        return QStringLiteral("yyyy/MM/dd");
    return locale.dateFormat(QLocale::ShortFormat);
}

QString longTimeFormat()
{
    const QLocale locale;
    if (isCLocale(locale))
        return QStringLiteral("HH:mm:ss");
    // The short format usually lacks seconds, so they go right after the minutes, ahead of any
    // AM/PM mark: "h:mm AP" becomes "h:mm:ss AP".
    QString format = locale.timeFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1Char('s'))) {
        const qsizetype minutes = format.indexOf(QLatin1String("mm"));
        if (minutes >= 0)
            format.insert(minutes + 2, QLatin1String(":ss"));
        else
            format.append(QLatin1String(":ss"));
    }
    return format;
}

std::string DateToStr(const QDateTime& value)
{
    return userLocale().toString(value.date(), shortDateFormat()).toStdString();
}

std::string TimeToStr(const QDateTime& value)
{
    return userLocale().toString(value.time(), longTimeFormat()).toStdString();
}

QDateTime StrToDateTime(const std::string& text)
{
    const QLocale locale = userLocale();
    const QString input = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
                              .trimmed();
    const QString dateFormat = shortDateFormat();
    const QString format = dateFormat + QLatin1Char(' ') + longTimeFormat();
    // Also accept what users type: numbers without leading zeros, a time
    // without seconds.
    QString relaxed = format;
    relaxed.replace(QLatin1String("MM"), QLatin1String("M"))
        .replace(QLatin1String("dd"), QLatin1String("d"))
        .replace(QLatin1String("HH"), QLatin1String("H"))
        .replace(QLatin1String("hh"), QLatin1String("h"));
    QString withoutSeconds = relaxed;
    withoutSeconds.remove(QLatin1String(":ss"));
    // The strictest pattern comes first. With "yyyy/MM/dd HH:mm:ss", the input "2024/3/5 9:07"
    // fails the first two and matches "yyyy/M/d H:mm".
    for (const QString& candidate : {format, relaxed, withoutSeconds}) {
        QDateTime value = locale.toDateTime(input, candidate);
        if (!value.isValid())
            continue;
        // Qt reads a two-digit year as 19xx. Moving it up a century gives 2024 for "24" and 2099
        // for "99"; a four-digit pattern keeps the year as typed.
        if (!hasFourDigitYear(dateFormat) && value.date().year() < 2000)
            value = value.addYears(100);
        return value;
    }
    throw ConvertError("'" + text + "' は日付または時刻ではありません");
}

std::string formatCount(double value)
{
    // Rounds to no decimals and groups digits by locale: 1234567 is "1,234,567" in US English.
    return userLocale().toString(value, 'f', 0).toStdString();
}

} // namespace tarnvell::platform
