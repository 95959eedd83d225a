#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <variant>

namespace cofferix {

// Why a values answer or a defaults file is refused.
enum class RemoteConfigValuesError { tooLarge, notJSON, badShape, wrongKind };

inline constexpr qsizetype kMaxRemoteConfigBytes = 1024 * 1024;

// Both readers refuse a body that is no JSON object, or whose objects name a key twice, as notJSON.

// The values of an answer {"values": {key: value}}: every value a text, a Boolean or a number, and
// of the same kind as the key's default where it has one. Never throws.
std::variant<QJsonObject, RemoteConfigValuesError> parseRemoteConfigValues(
    const QByteArray& body, const QJsonObject& defaults);

// A defaults file: one JSON object of texts, Booleans and numbers.
std::variant<QJsonObject, RemoteConfigValuesError> parseRemoteConfigDefaults(
    const QByteArray& body);

// The text a reader gets of a value: a text as it is, "true"/"false", a number in its shortest
// form; none for anything else.
std::optional<QString> remoteConfigText(const QJsonValue& value);

}  // namespace cofferix
