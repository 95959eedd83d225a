#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <stdexcept>
#include <string>

namespace cofferix {

// Why a stored record could not be read back. The description names the member.
class CXCoreDecodingError : public std::runtime_error {
public:
    enum class Kind { typeMismatch, keyNotFound, dataCorrupted };

    CXCoreDecodingError(Kind kind, const std::string& description)
        : std::runtime_error(description), m_kind(kind) {}

    Kind kind() const { return m_kind; }
    QString description() const { return QString::fromStdString(what()); }

private:
    Kind m_kind;
};

// Strict readers of stored JSON: each throws CXCoreDecodingError naming `key`.
namespace json {

QJsonObject object(const QJsonValue& value, const char* key);
bool requiredBool(const QJsonObject& object, const char* key);
QString requiredString(const QJsonObject& object, const char* key);
QJsonArray requiredArray(const QJsonObject& object, const char* key);
QJsonObject requiredObject(const QJsonObject& object, const char* key);
// A whole number that fits in 32 bits.
std::int32_t requiredInt32(const QJsonObject& object, const char* key);
// A missing member or null reads as absent.
std::optional<QJsonValue> optionalMember(const QJsonObject& object, const char* key);
// The one member of `object` among the names given: fails with `typeMismatch` and "Invalid
// number of keys found, expected one." unless exactly one of them is present.
QString singleCaseKey(const QJsonObject& object, std::initializer_list<const char*> names);

}  // namespace json

}  // namespace cofferix
