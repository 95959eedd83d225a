#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

// One value of the settings file: {"type": ..., "value": ...}. The type is one of "bool", "int"
// (a number, or decimal text beyond 2^53, which a JSON number would round),
// "double", "text", "bytes" (standard Base64), "date" (UTC, ISO 8601 with milliseconds), "texts",
// "map" (text to such entries) and "url"; it keeps a value's type across a restart, which is what
// makes a value of another type read as absent.
namespace cofferix::settingsentry {

// From a bool, an integer, a finite double, a QString, a QByteArray, a valid QDateTime, a
// QStringList, a QVariantMap of such values or a QUrl; an empty object for anything else.
QJsonObject encode(const QVariant& value);

// The value as one of the types above (integers as qlonglong); an invalid QVariant for an entry
// of an unknown type or one whose value does not fit its type, also as the value of a map's
// entry.
QVariant decode(const QJsonValue& entry);

}  // namespace cofferix::settingsentry
