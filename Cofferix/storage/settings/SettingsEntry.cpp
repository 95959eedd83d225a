/*
 * Turns one settings value into a typed JSON entry and back. encode picks the type name from the
 * variant's own type, and decode picks its branch from that name, so the two must stay in step: a
 * type added to one needs its branch in the other. Failure shows only in the result, an empty
 * object from encode and an invalid QVariant from decode. Maps go through the same two functions
 * again for each of their values.
 */
#include "storage/settings/SettingsEntry.h"

#include <QDateTime>
#include <QJsonArray>
#include <QStringList>
#include <QUrl>
#include <cmath>
#include <optional>

namespace cofferix::settingsentry {
namespace {

const QString kType = QStringLiteral("type");
const QString kValue = QStringLiteral("value");

QJsonObject entry(const QString& type, const QJsonValue& value) {
    return QJsonObject{{kType, type}, {kValue, value}};
}

// toVariant gives an integer variant only for a number that JSON holds as an integer: 7 passes,
// 7.5 becomes a double and does not.
bool isIntegral(const QJsonValue& value) {
    const QVariant number = value.toVariant();
    return number.userType() == QMetaType::LongLong || number.userType() == QMetaType::Int ||
           number.userType() == QMetaType::ULongLong;
}

// Qt writes every JSON number through a double: beyond 2^53 an integer goes as decimal text.
constexpr qint64 kExactLimit = qint64(1) << 53;

// Both limits are inclusive: 9007199254740992 stays a number, while 9007199254740993 goes out as
// text, since a double would round it to its neighbour.
QJsonValue intValue(qint64 number) {
    if (number >= -kExactLimit && number <= kExactLimit) {
        return number;
    }
    return QString::number(number);
}

// Accepts both forms that intValue writes. Text must be a whole decimal number within 64 bits:
// "12" gives 12, while "12x" fails the conversion and gives none.
std::optional<qint64> intFrom(const QJsonValue& value) {
    if (value.isDouble() && isIntegral(value)) {
        return value.toVariant().toLongLong();
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok);
        if (ok) {
            return number;
        }
    }
    return std::nullopt;
}

}  // namespace

QJsonObject encode(const QVariant& value) {
    switch (value.userType()) {
        case QMetaType::Bool:
            return entry(QStringLiteral("bool"), value.toBool());
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
            return entry(QStringLiteral("int"), intValue(value.toLongLong()));
        case QMetaType::Double: {
            const double number = value.toDouble();
            // JSON has no form for infinity or NaN, so these are refused like an unsupported type.
            return std::isfinite(number) ? entry(QStringLiteral("double"), number) : QJsonObject();
        }
        case QMetaType::QString:
            return entry(QStringLiteral("text"), value.toString());
        case QMetaType::QByteArray:
            return entry(QStringLiteral("bytes"),
                         QString::fromLatin1(value.toByteArray().toBase64()));
        case QMetaType::QDateTime: {
            const QDateTime date = value.toDateTime();
            return date.isValid()
                       ? entry(QStringLiteral("date"), date.toUTC().toString(Qt::ISODateWithMs))
                       : QJsonObject();
        }
        case QMetaType::QStringList:
            return entry(QStringLiteral("texts"), QJsonArray::fromStringList(value.toStringList()));
        case QMetaType::QVariantMap: {
            QJsonObject map;
            const QVariantMap values = value.toMap();
            for (auto it = values.begin(); it != values.end(); ++it) {
                const QJsonObject encoded = encode(it.value());
                // One value that cannot be encoded refuses the whole map, so a map is never stored
                // with some of its entries silently left out. The empty object is a clear mark of
                // failure because a real entry has two members.
                if (encoded.isEmpty()) {
                    return {};
                }
                map.insert(it.key(), encoded);
            }
            return entry(QStringLiteral("map"), map);
        }
        case QMetaType::QUrl:
            return entry(QStringLiteral("url"), value.toUrl().toString(QUrl::FullyEncoded));
        default:
            return {};
    }
}

QVariant decode(const QJsonValue& stored) {
    // Anything but an object becomes an empty object here; its type then reads as empty text,
    // matches no branch and ends as an invalid QVariant.
    const QJsonObject object = stored.toObject();
    const QString type = object.value(kType).toString();
    const QJsonValue value = object.value(kValue);
    if (type == QLatin1String("bool") && value.isBool()) {
        return value.toBool();
    }
    if (type == QLatin1String("int")) {
        const std::optional<qint64> number = intFrom(value);
        return number ? QVariant(*number) : QVariant();
    }
    // The type name decides, not the look of the number: 48.0 may stand in the file as 48 and
    // still comes back as a double.
    if (type == QLatin1String("double") && value.isDouble()) {
        return value.toDouble();
    }
    if (type == QLatin1String("text") && value.isString()) {
        return value.toString();
    }
    if (type == QLatin1String("bytes") && value.isString()) {
        // Without the abort option the decoder would skip foreign characters and return other
        // bytes than those stored.
        const auto bytes = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
        return bytes ? QVariant(*bytes) : QVariant();
    }
    if (type == QLatin1String("date") && value.isString()) {
        const QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        return date.isValid() ? QVariant(date.toUTC()) : QVariant();
    }
    if (type == QLatin1String("texts") && value.isArray()) {
        QStringList texts;
        // A single element that is not text makes the whole list unreadable.
        for (const QJsonValue& element : value.toArray()) {
            if (!element.isString()) {
                return {};
            }
            texts << element.toString();
        }
        return texts;
    }
    if (type == QLatin1String("map") && value.isObject()) {
        QVariantMap map;
        const QJsonObject entries = value.toObject();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            // Unlike in encode, one bad value does not spoil the map: its key stays, with an
            // invalid QVariant.
            map.insert(it.key(), decode(it.value()));
        }
        return map;
    }
    if (type == QLatin1String("url") && value.isString()) {
        const QUrl url(value.toString(), QUrl::StrictMode);
        return url.isValid() ? QVariant(url) : QVariant();
    }
    return {};
}

}  // namespace cofferix::settingsentry
