#include "common/text/DateFormatters.h"

#include <cstdlib>

namespace cofferix {

namespace {

std::optional<QTimeZone> utcZone() {
    const QTimeZone zone("UTC");
    return zone.isValid() ? std::optional<QTimeZone>(zone) : std::nullopt;
}

QString offsetText(int seconds) {
    const int minutes = std::abs(seconds) / 60;
    return QString::asprintf("%c%02d%02d", seconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
}

}  // namespace

DateFormatter::DateFormatter(QString format, std::optional<QTimeZone> timeZone, QLocale locale)
    : m_format(std::move(format)), m_timeZone(std::move(timeZone)), m_locale(std::move(locale)) {}

QString DateFormatter::string(const QDateTime& dateTime) const {
    const QDateTime shown = m_timeZone ? dateTime.toTimeZone(*m_timeZone) : dateTime.toLocalTime();
    QString result;
    QString qtPiece;
    const auto flush = [&] {
        if (!qtPiece.isEmpty()) {
            result += m_locale.toString(shown, qtPiece);
            qtPiece.clear();
        }
    };
    bool quoted = false;
    for (int i = 0; i < m_format.size(); ++i) {
        const QChar c = m_format[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            qtPiece += c;
        } else if (quoted) {
            qtPiece += c;
        } else if (c == QLatin1Char('Z')) {
            flush();
            result += offsetText(shown.offsetFromUtc());
        } else if (m_format.midRef(i, 6) == QLatin1String("SSSSSS")) {
            qtPiece += QStringLiteral("zzz'000'");
            i += 5;
        } else if (c == QLatin1Char('a')) {
            qtPiece += QStringLiteral("AP");
        } else {
            qtPiece += c;
        }
    }
    flush();
    return result;
}

#define CX_DATE_PRESET(name, format, zone, locale)                                               \
    const DateFormatter& DateFormatter::name() {                                                 \
        static const DateFormatter preset(QStringLiteral(format), zone, locale);                 \
        return preset;                                                                           \
    }

CX_DATE_PRESET(isoUTC, "yyyy-MM-dd'T'HH:mm:ssZ", utcZone(), QLocale::c())
CX_DATE_PRESET(compactTimestamp, "yyyyMMdd-HHmmssZ", std::nullopt, QLocale())
CX_DATE_PRESET(underscoreTimestamp, "yyyy_MM_dd HH:mm:ss", std::nullopt, QLocale())
CX_DATE_PRESET(longDateTime, "yyyy MMMM d HH:mm", std::nullopt, QLocale::system())
CX_DATE_PRESET(dayMonthYear, "dd/MM/yyyy", std::nullopt, QLocale::system())
CX_DATE_PRESET(hourMinute, "HH:mm", std::nullopt, QLocale::system())
CX_DATE_PRESET(isoMicroseconds, "yyyy-MM-dd'T'HH:mm:ss.SSSSSS", std::nullopt, QLocale())
CX_DATE_PRESET(plainUTC, "yyyy-MM-dd HH:mm:ss", utcZone(), QLocale())
CX_DATE_PRESET(dayMonthYearTime, "dd/MM/yyyy HH:mm a", std::nullopt, QLocale())

#undef CX_DATE_PRESET

}  // namespace cofferix
