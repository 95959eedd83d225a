#include "browser/files/ListedFile.h"

#include <QJsonValue>
#include <QVariant>
#include <cmath>

namespace cofferix {

namespace {

const QString kIdKey = QStringLiteral("id");
const QString kNameKey = QStringLiteral("name");
const QString kSizeKey = QStringLiteral("size");
const QString kTypeKey = QStringLiteral("type");
const QString kIconKey = QStringLiteral("icon");
const QString kOffloadedKey = QStringLiteral("isOffloaded");

// An optional text key: absent (or null) is none; anything but text is a decoding failure.
bool readOptionalText(const QJsonObject& object, const QString& key,
                      std::optional<QString>& value) {
    const QJsonValue field = object.value(key);
    if (field.isUndefined() || field.isNull()) {
        return true;
    }
    if (!field.isString()) {
        return false;
    }
    value = field.toString();
    return true;
}

}  // namespace

QJsonObject ListedFile::toJson() const {
    QJsonObject object;
    if (id) {
        object.insert(kIdKey, *id);
    }
    object.insert(kNameKey, name);
    if (size) {
        object.insert(kSizeKey, static_cast<qint64>(*size));
    }
    object.insert(kTypeKey, type);
    if (icon) {
        object.insert(kIconKey, *icon);
    }
    object.insert(kOffloadedKey, isOffloaded);
    return object;
}

std::optional<ListedFile> ListedFile::fromJson(const QJsonObject& object) {
    ListedFile file;
    const QJsonValue name = object.value(kNameKey);
    const QJsonValue type = object.value(kTypeKey);
    const QJsonValue offloaded = object.value(kOffloadedKey);
    if (!name.isString() || !type.isString() || !offloaded.isBool()) {
        return std::nullopt;
    }
    file.name = name.toString();
    file.type = type.toString();
    file.isOffloaded = offloaded.toBool();
    if (!readOptionalText(object, kIdKey, file.id) ||
        !readOptionalText(object, kIconKey, file.icon)) {
        return std::nullopt;
    }
    const QJsonValue size = object.value(kSizeKey);
    if (!size.isUndefined() && !size.isNull()) {
        if (!size.isDouble()) {
            return std::nullopt;
        }
        // A count that is no whole number of 64 bits is no size; the entry stays.
        const QVariant value = size.toVariant();
        const double number = size.toDouble();
        if (value.userType() == QMetaType::LongLong) {
            file.size = value.toLongLong();
        } else if (std::isfinite(number) && number == std::trunc(number) && number >= -0x1p63 &&
                   number < 0x1p63) {
            file.size = static_cast<std::int64_t>(number);
        }
    }
    return file;
}

}  // namespace cofferix
