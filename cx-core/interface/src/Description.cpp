/*
 * Implements the value formatters and the small builder behind the records' description() methods.
 * The builder opens with a bracket, class name and address, adds a name and colon per field, lets
 * the value append itself to the same string, and closes the bracket in text(). The formatters
 * only append to that string, so they can be nested.
 */
#include "Description.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace cxinterface {
namespace {

// Longer buffers show their first bytes only: descriptions go to logs.
constexpr std::size_t kShownBytes = 32;

template <typename T>
void appendNumber(std::string& out, T value) {
    // Large enough for the integers and shortest-form doubles written here. to_chars adds no
    // terminator, so the end comes from result.ptr.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace

void describe(std::string& out, const std::string& text) {
    out += text;
}

// Forty bytes give length = 40, 64 hex digits and then dots; 32 bytes are shown whole, without
// dots.
void describe(std::string& out, const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "{length = ";
    appendNumber(out, bytes.size());
    out += ", bytes = 0x";
    const std::size_t shown = std::min(bytes.size(), kShownBytes);
    for (std::size_t i = 0; i < shown; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0f];
    }
    if (shown < bytes.size()) {
        out += "...";
    }
    out += '}';
}

void describe(std::string& out, std::int32_t value) {
    appendNumber(out, value);
}

void describe(std::string& out, std::int64_t value) {
    appendNumber(out, value);
}

void describe(std::string& out, bool value) {
    out += value ? '1' : '0';
}

void describe(std::string& out, double value) {
    appendNumber(out, value);
}

void describe(std::string& out, CXDate date) {
    // Rounding down instead of towards zero keeps times before 1970 in the right second: -0.5
    // becomes -1, which is 1969-12-31 23:59:59.
    const double seconds = std::floor(date.time_since_epoch().count());
    // Infinity and NaN have no calendar form and must not be cast to time_t, so the raw number is
    // printed.
    if (!std::isfinite(seconds)) {
        appendNumber(out, date.time_since_epoch().count());
        return;
    }
    const auto whole = static_cast<std::time_t>(seconds);
    std::tm utc{};
    char buffer[64];
    if (gmtime_r(&whole, &utc) == nullptr ||
        std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &utc) == 0) {
        appendNumber(out, date.time_since_epoch().count());
        return;
    }
    out += buffer;
}

void describeMissing(std::string& out) {
    out += "(null)";
}

Description::Description(std::string_view className, const void* address) {
    char pointer[32];
    std::snprintf(pointer, sizeof pointer, "%p", address);
    m_text += '<';
    m_text += className;
    m_text += ' ';
    m_text += pointer;
}

Description& Description::secret(std::string_view name, const CXSecretBytes& value) {
    start(name);
    appendNumber(m_text, value.size());
    return *this;
}

// Moves the text out, so this has to be the last call on a builder.
std::string Description::text() {
    m_text += '>';
    return std::move(m_text);
}

void Description::start(std::string_view name) {
    m_text += ' ';
    m_text += name;
    m_text += ':';
}

}  // namespace cxinterface
