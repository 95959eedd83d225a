#include "core/JsonDecoding.h"

#include <cmath>
#include <limits>

namespace cofferix::json {

namespace {

[[noreturn]] void mismatch(const char* key, const char* expected) {
    throw CXCoreDecodingError(CXCoreDecodingError::Kind::typeMismatch,
                              std::string("Expected ") + expected + " for \"" + key + "\".");
}

QJsonValue required(const QJsonObject& object, const char* key) {
    const auto it = object.constFind(QLatin1String(key));
    if (it == object.constEnd() || it->isUndefined()) {
        throw CXCoreDecodingError(CXCoreDecodingError::Kind::keyNotFound,
                                  std::string("No value associated with key \"") + key + "\".");
    }
    if (it->isNull()) {
        throw CXCoreDecodingError(CXCoreDecodingError::Kind::typeMismatch,
                                  std::string("Null found for key \"") + key + "\".");
    }
    return *it;
}

}  // namespace

QJsonObject object(const QJsonValue& value, const char* key) {
    if (!value.isObject()) {
        mismatch(key, "an object");
    }
    return value.toObject();
}

bool requiredBool(const QJsonObject& object, const char* key) {
    const QJsonValue value = required(object, key);
    if (!value.isBool()) {
        mismatch(key, "a Boolean");
    }
    return value.toBool();
}

QString requiredString(const QJsonObject& object, const char* key) {
    const QJsonValue value = required(object, key);
    if (!value.isString()) {
        mismatch(key, "a string");
    }
    return value.toString();
}

QJsonArray requiredArray(const QJsonObject& object, const char* key) {
    const QJsonValue value = required(object, key);
    if (!value.isArray()) {
        mismatch(key, "an array");
    }
    return value.toArray();
}

QJsonObject requiredObject(const QJsonObject& object, const char* key) {
    return json::object(required(object, key), key);
}

std::int32_t requiredInt32(const QJsonObject& object, const char* key) {
    const QJsonValue value = required(object, key);
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || !std::isfinite(number) || std::trunc(number) != number ||
        number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max()) {
        mismatch(key, "a 32-bit whole number");
    }
    return static_cast<std::int32_t>(number);
}

std::optional<QJsonValue> optionalMember(const QJsonObject& object, const char* key) {
    const auto it = object.constFind(QLatin1String(key));
    if (it == object.constEnd() || it->isNull() || it->isUndefined()) {
        return std::nullopt;
    }
    return *it;
}

QString singleCaseKey(const QJsonObject& object, std::initializer_list<const char*> names) {
    QString found;
    int count = 0;
    for (const char* name : names) {
        if (object.contains(QLatin1String(name))) {
            found = QLatin1String(name);
            ++count;
        }
    }
    if (count != 1) {
        throw CXCoreDecodingError(CXCoreDecodingError::Kind::typeMismatch,
                                  "Invalid number of keys found, expected one.");
    }
    return found;
}

}  // namespace cofferix::json
