#include "remoteconfig/RemoteConfigValues.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>

namespace cofferix {

namespace {

bool isScalar(const QJsonValue& value) {
    return value.isString() || value.isBool() || value.isDouble();
}

std::variant<QJsonObject, RemoteConfigValuesError> object(const QByteArray& body) {
    if (body.size() > kMaxRemoteConfigBytes) {
        return RemoteConfigValuesError::tooLarge;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        return RemoteConfigValuesError::notJSON;
    }
    return document.object();
}

}  // namespace

std::variant<QJsonObject, RemoteConfigValuesError> parseRemoteConfigValues(
    const QByteArray& body, const QJsonObject& defaults) {
    auto parsed = object(body);
    if (std::holds_alternative<RemoteConfigValuesError>(parsed)) {
        return parsed;
    }
    const QJsonValue values = std::get<QJsonObject>(parsed).value(QStringLiteral("values"));
    if (!values.isObject()) {
        return RemoteConfigValuesError::badShape;
    }
    const QJsonObject result = values.toObject();
    for (auto it = result.begin(); it != result.end(); ++it) {
        if (!isScalar(it.value())) {
            return RemoteConfigValuesError::wrongKind;
        }
        const QJsonValue fallback = defaults.value(it.key());
        if (!fallback.isUndefined() && fallback.type() != it.value().type()) {
            return RemoteConfigValuesError::wrongKind;
        }
    }
    return result;
}

std::variant<QJsonObject, RemoteConfigValuesError> parseRemoteConfigDefaults(
    const QByteArray& body) {
    auto parsed = object(body);
    if (const auto* values = std::get_if<QJsonObject>(&parsed)) {
        for (auto it = values->begin(); it != values->end(); ++it) {
            if (!isScalar(it.value())) {
                return RemoteConfigValuesError::wrongKind;
            }
        }
    }
    return parsed;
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
    return std::nullopt;
}

}  // namespace cofferix
