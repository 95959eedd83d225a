/*
 * Declares the describe overloads that turn one value into text and the builder that strings them
 * together. field() writes the name and lets overload resolution choose the describe for the
 * member's type at compile time; a type without a match does not compile. Optionals and lists call
 * describe again for their content, so they combine with records and enums.
 */
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "cxinterface/CXDate.h"
#include "cxinterface/CXSecretBytes.h"

namespace cxinterface {

// The text of one value inside a record's description, one rule per field kind.
void describe(std::string& out, const std::string& text);
// Not a template, so it wins over the list template below for byte vectors and they print as one
// hex run.
void describe(std::string& out, const std::vector<std::uint8_t>& bytes);
void describe(std::string& out, std::int32_t value);
void describe(std::string& out, std::int64_t value);
void describe(std::string& out, bool value);
void describe(std::string& out, double value);
void describe(std::string& out, CXDate date);
void describeMissing(std::string& out);

template <typename E>
requires std::is_enum_v<E>
void describe(std::string& out, E value) {
    describe(out, static_cast<std::int64_t>(value));
}

template <typename R>
requires requires(const R& r) {
    { r.description() } -> std::convertible_to<std::string>;
}
void describe(std::string& out, const R& record) {
    out += record.description();
}

// The unqualified call finds the overloads declared above it. For record types outside this
// namespace, lookup by argument adds none from here, so a new overload has to stand before this
// template to be used by it.
template <typename T>
void describe(std::string& out, const std::optional<T>& value) {
    if (value) {
        describe(out, *value);
    } else {
        describeMissing(out);
    }
}

template <typename T>
void describe(std::string& out, const std::vector<T>& list) {
    out += '(';
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i != 0) {
            out += ", ";
        }
        describe(out, list[i]);
    }
    out += ')';
}

// "<Class 0xADDRESS name:value ...>", fields in their declared order.
class Description {
public:
    Description(std::string_view className, const void* address);

    template <typename T>
    Description& field(std::string_view name, const T& value) {
        start(name);
        describe(m_text, value);
        return *this;
    }
    // Shows how many bytes the secret holds, never what they are.
    Description& secret(std::string_view name, const CXSecretBytes& value);

    std::string text();

private:
    void start(std::string_view name);

    std::string m_text;
};

}  // namespace cxinterface
