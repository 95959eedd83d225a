/*
 * Turns JSON bytes into flat Qt objects and single values into text. Both parsers go through
 * object(), which checks size, syntax and the outer shape, and then scalars(), which admits simple
 * members only; the parser for served values also compares kinds with the defaults. Failures come
 * back as an error in the variant, and one bad member refuses the whole body.
 */
#include "remoteconfig/RemoteConfigValues.h"

#include <QLocale>
#include <optional>
#include <string>
#include <string_view>

#include "api/records/DecodingError.h"
#include "api/records/JsonReader.h"

namespace cofferix {

namespace {

// Qt's values of an object's members (numbers as doubles, as Qt reads them); none when a member
// is not a text, a Boolean or a number.
std::optional<QJsonObject> scalars(const nlohmann::json& object) {
    QJsonObject result;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto& element = it.value();
        QJsonValue value;
        if (element.is_string()) {
            value = QString::fromStdString(element.get_ref<const std::string&>());
        } else if (element.is_boolean()) {
            value = element.get<bool>();
        } else if (element.is_number()) {
            // Integers become doubles too, so those beyond 2^53 may be rounded: 9007199254740993
            // is kept as 9007199254740992.
            value = element.get<double>();
        } else {
            // A null, an array or a nested object ends the reading; no partial result is returned.
            return std::nullopt;
        }
        result.insert(QString::fromStdString(it.key()), value);
    }
    return result;
}

// Read without Qt's parser, which leaks on keys named twice; such a document is refused.
std::variant<nlohmann::json, RemoteConfigValuesError> object(const QByteArray& body) {
    // Checked before parsing, so an oversized body costs no parsing work. A body of exactly the
    // limit passes.
    if (body.size() > kMaxRemoteConfigBytes) {
        return RemoteConfigValuesError::tooLarge;
    }
    try {
        auto document = api::parseJsonUniqueKeys(
            std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
        // Well-formed JSON such as [1] also ends here: notJSON covers any document that is not an
        // object.
        if (!document.is_object()) {
            return RemoteConfigValuesError::notJSON;
        }
        return document;
    } catch (const api::DecodingError&) {
        return RemoteConfigValuesError::notJSON;
    }
}

}  // namespace

std::variant<QJsonObject, RemoteConfigValuesError> parseRemoteConfigValues(
    const QByteArray& body, const QJsonObject& defaults) {
    const auto parsed = object(body);
    if (const auto* error = std::get_if<RemoteConfigValuesError>(&parsed)) {
        return *error;
    }
    const auto& document = std::get<nlohmann::json>(parsed);
    // Other members beside "values" are ignored.
    const auto values = document.find("values");
    if (values == document.end() || !values->is_object()) {
        return RemoteConfigValuesError::badShape;
    }
    const auto result = scalars(*values);
    if (!result) {
        return RemoteConfigValuesError::wrongKind;
    }
    // Kinds are Qt's, which has one for all numbers: with a default of 3, a served 0.5 passes and
    // a served true is refused. A key without a default may be of any simple kind.
    for (auto it = result->begin(); it != result->end(); ++it) {
        const QJsonValue fallback = defaults.value(it.key());
        if (!fallback.isUndefined() && fallback.type() != it.value().type()) {
            return RemoteConfigValuesError::wrongKind;
        }
    }
    // An empty "values" object is a success with an empty result; once activated, it lets the
    // defaults answer for every key.
    return *result;
}

std::variant<QJsonObject, RemoteConfigValuesError> parseRemoteConfigDefaults(
    const QByteArray& body) {
    const auto parsed = object(body);
    if (const auto* error = std::get_if<RemoteConfigValuesError>(&parsed)) {
        return *error;
    }
    const auto values = scalars(std::get<nlohmann::json>(parsed));
    if (!values) {
        return RemoteConfigValuesError::wrongKind;
    }
    return *values;
}

std::optional<QString> remoteConfigText(const QJsonValue& value) {
    if (value.isString()) {
        return value.toString();
    }
    if (value.isBool()) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    if (value.isDouble()) {
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    // Reached by null, arrays, objects and undefined. QJsonObject::value() gives undefined for a
    // missing key, which is how an unknown key ends up without a text.
    return std::nullopt;
}

}  // namespace cofferix
