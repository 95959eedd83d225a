#include "common/text/TextFunctions.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <cmath>

namespace cofferix {

namespace {

constexpr std::int64_t kKilobyte = 1024;
constexpr std::int64_t kMegabyte = 1024 * kKilobyte;
constexpr std::int64_t kGigabyte = 1024 * kMegabyte;
const QChar kRightToLeftOverride(0x202E);

QString scaledSize(double value, int defaultDecimals, std::optional<int> decimals,
                   const char* unit) {
    const bool fractional = value - std::floor(value) > 0.1;
    const int places = fractional ? decimals.value_or(defaultDecimals) : 0;
    return QString::asprintf("%.*f %s", places, value, unit);
}

QStringList graphemes(const QString& text) {
    QStringList pieces;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int start = 0;
    while (finder.toNextBoundary() != -1) {
        const int end = finder.position();
        if (end > start) {
            pieces << text.mid(start, end - start);
        }
        start = end;
    }
    return pieces;
}

}  // namespace

QString formatFileSize(std::optional<int> decimals, bool forceMegabytes, std::int64_t bytes) {
    const auto megabytes = [&] {
        return scaledSize(static_cast<double>(bytes) / kMegabyte, 2, decimals, "MB");
    };
    if (bytes < 0) {
        return QString::number(bytes) + (forceMegabytes ? QStringLiteral(" MB") : QStringLiteral(" B"));
    }
    if (bytes < kKilobyte) {
        return forceMegabytes ? megabytes() : QString::number(bytes) + QStringLiteral(" B");
    }
    if (bytes < kMegabyte) {
        return forceMegabytes ? megabytes()
                              : scaledSize(static_cast<double>(bytes) / kKilobyte, 0, decimals, "KB");
    }
    if (bytes < kGigabyte) {
        return megabytes();
    }
    return scaledSize(static_cast<double>(bytes) / kGigabyte, 2, decimals, "GB");
}

QString fileNameWithExtension(const QString& extension, const QString& name) {
    QString result = name;
    if (name.contains(kRightToLeftOverride) && !name.startsWith(kRightToLeftOverride) &&
        !name.endsWith(kRightToLeftOverride)) {
        result.remove(kRightToLeftOverride);
    }
    if (!extension.isEmpty()) {
        result += QLatin1Char('.') + extension;
    }
    return result;
}

std::optional<QString> lastCharacter(const QString& text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    const int end = finder.position();
    finder.toPreviousBoundary();
    return text.mid(finder.position(), end - finder.position());
}

const QStringList& invalidFileNameCharacters() {
    static const QStringList characters = {
        QStringLiteral("<"), QStringLiteral(">"),  QStringLiteral(":"),
        QStringLiteral("\""), QStringLiteral("/"), QStringLiteral("\\"),
        QStringLiteral("|"), QStringLiteral("?"),  QStringLiteral("*"),
    };
    return characters;
}

QString invalidFileNameCharactersText() {
    return invalidFileNameCharacters().join(QLatin1Char(' '));
}

QString insertingSeparator(const QString& separator, int every, const QString& text) {
    QString result;
    const QStringList characters = graphemes(text);
    for (int i = 0; i < characters.size(); ++i) {
        if (i > 0 && (every == -1 || (every > 0 && i % every == 0))) {
            result += separator;
        }
        result += characters[i];
    }
    return result;
}

QString truncated(const QString& text, int maximum) {
    QStringList characters = graphemes(text);
    if (characters.size() <= maximum) {
        return text;
    }
    const QString ellipsis = QStringLiteral("...");
    characters.erase(characters.end() - std::min<qsizetype>(3, characters.size()), characters.end());
    // No prefix fits below three: the ellipsis alone is what remains.
    while (!characters.isEmpty() && characters.size() + 3 > maximum) {
        characters.removeLast();
    }
    return characters.join(QString()) + ellipsis;
}

QString appendingDetail(const QString& base, const std::optional<QString>& detail,
                        const QString& separator) {
    // QChar::isSpace: the Unicode white space and line ends.
    const QString trimmed = detail ? detail->trimmed() : QString();
    return trimmed.isEmpty() ? base : base + separator + trimmed;
}

bool isValidEmail(const QString& text) {
    if (!text.contains(QLatin1Char('@')) || text.contains(QStringLiteral(".."))) {
        return false;
    }
    if (graphemes(text.section(QLatin1Char('@'), 1, 1)).size() >= 256) {
        return false;
    }
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
        "[A-Z0-9a-z#!$%&'*+\\-/=?^_`{}|~]([A-Z0-9a-z#!$%&'*+\\-/=?^_`{}|~.]{0,62}"
        "[A-Z0-9a-z#!$%&'*+\\-/=?^_`{}|~])?@([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?\\.)+"
        "[A-Za-z]{2,63}")));
    return pattern.match(text).hasMatch();
}

QString normalizedBase64(const QString& text, const Base64Coding& coding) {
    const std::string written = text.toStdString();
    std::optional<std::string> bytes = coding.decode(written, true);
    if (!bytes) {
        bytes = coding.decode(written, false);
    }
    if (!bytes) {
        return text;
    }
    std::optional<std::string> standard = coding.encode(*bytes, false);
    if (!standard) {
        standard = coding.encode(*bytes, true);
    }
    return standard ? QString::fromStdString(*standard) : text;
}

}  // namespace cofferix
