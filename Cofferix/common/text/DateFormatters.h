#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace cofferix {

// A fixed date format with its time zone and locale. Formats are Qt's, with three additions
// read here: "Z" is the offset as ±HHMM, "SSSSSS" the milliseconds followed by "000" and "a"
// the AM/PM marker; "HH" stays a 24-hour hour. Immutable, so safe to share between threads.
class DateFormatter {
public:
    // No `timeZone`: the system's local time.
    DateFormatter(QString format, std::optional<QTimeZone> timeZone, QLocale locale);

    QString string(const QDateTime& dateTime) const;

    // The process-wide presets, each made on first use and then shared.
    static const DateFormatter& isoUTC();
    static const DateFormatter& compactTimestamp();
    static const DateFormatter& underscoreTimestamp();
    static const DateFormatter& longDateTime();
    static const DateFormatter& dayMonthYear();
    static const DateFormatter& hourMinute();
    static const DateFormatter& isoMicroseconds();
    static const DateFormatter& plainUTC();
    static const DateFormatter& dayMonthYearTime();

private:
    QString m_format;
    std::optional<QTimeZone> m_timeZone;
    QLocale m_locale;
};

}  // namespace cofferix
