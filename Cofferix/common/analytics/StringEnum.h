#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace cofferix {

// String-backed enumerations of the analytics vocabulary: each has one table of rows that
// starts with (case, raw value), the only place where the wire text of a case is written.
template <class E>
struct StringEnumTable;  // static constexpr std::array rows; each row has `value` and `raw`

template <class E>
constexpr const auto& stringEnumRow(E value) {
    for (const auto& row : StringEnumTable<E>::rows) {
        if (row.value == value) {
            return row;
        }
    }
    return StringEnumTable<E>::rows.front();  // not reached: every case has a row
}

template <class E>
QString rawValue(E value) {
    const std::string_view raw = stringEnumRow(value).raw;
    return QString::fromUtf8(raw.data(), static_cast<int>(raw.size()));
}

// The case whose raw value is exactly `text`, or none.
template <class E>
std::optional<E> fromRawValue(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const std::string_view wanted(utf8.constData(), static_cast<size_t>(utf8.size()));
    for (const auto& row : StringEnumTable<E>::rows) {
        if (row.raw == wanted) {
            return row.value;
        }
    }
    return std::nullopt;
}

// The raw value of a row: the given text, or the case name when the row gives none.
constexpr std::string_view rawOrCaseName(std::string_view caseName, std::string_view raw) {
    return raw.empty() ? caseName : raw;
}

template <class E>
struct StringEnumRow {
    E value;
    std::string_view raw;
};

}  // namespace cofferix

// Declares `enum class Name` from a list of X(case, "raw value" or nothing) and its table.
#define CX_STRING_ENUM_CASE(name, raw) name,
#define CX_STRING_ENUM_ROW(name, raw) Row{Enum::name, rawOrCaseName(#name, "" raw)},
#define CX_STRING_ENUM(Name, CASES)                                  \
    enum class Name { CASES(CX_STRING_ENUM_CASE) };                  \
    template <>                                                      \
    struct StringEnumTable<Name> {                                   \
        using Enum = Name;                                           \
        using Row = StringEnumRow<Name>;                             \
        static constexpr std::array rows{CASES(CX_STRING_ENUM_ROW)}; \
    };
