/*
 * Reads a version text into three numbers and two identifier lists, writes it back, and orders
 * versions by precedence. parse() cuts the text from the right, first the build part, then the
 * pre-release, then the numbers, and one refused piece refuses the whole. The comparison and the
 * writing rely on what parse() has checked: identifiers are not empty, and numeric pre-release
 * ones have no leading zeros. The constructor takes its parts as given, so there the caller must
 * keep these rules.
 */
#include "semver/SemanticVersion.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace semver {
namespace {

// Plain ASCII ranges do not depend on the locale and also give false for the bytes of non-ASCII
// characters.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isIdentifierCharacter(char c) {
    return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

// True for an empty text as well, so parseNumber() and parseIdentifiers() rule that out first.
bool isNumeric(std::string_view identifier) {
    return std::all_of(identifier.begin(), identifier.end(), isDigit);
}

std::optional<std::uint64_t> parseNumber(std::string_view text) {
    // The size test lets a lone "0" through while "01" is refused.
    if (text.empty() || !isNumeric(text) || (text.size() > 1 && text.front() == '0')) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : text) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, since unsigned overflow would wrap silently. With
        // 1844674407370955161 read so far, a next digit 5 gives the largest 64-bit value and
        // passes; a 6 lowers the limit to 1844674407370955160 and is refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

// Keeps empty pieces, so "a..b" gives "a", "" and "b", and an empty text gives one empty piece;
// the callers refuse those. The pieces are views into the caller's text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(at + 1);
    }
}

// Dot-separated identifiers; `numbersStrict` refuses leading zeros in numeric ones.
std::optional<std::vector<std::string>> parseIdentifiers(std::string_view text,
                                                         bool numbersStrict) {
    std::vector<std::string> identifiers;
    for (const auto part : split(text, '.')) {
        // Also catches a bare "-" or "+" at the end of a version, which leaves one empty piece
        // here.
        if (part.empty() || !std::all_of(part.begin(), part.end(), isIdentifierCharacter)) {
            return std::nullopt;
        }
        if (numbersStrict && isNumeric(part) && part.size() > 1 && part.front() == '0') {
            return std::nullopt;
        }
        identifiers.emplace_back(part);
    }
    return identifiers;
}

std::strong_ordering compareIdentifiers(const std::string& a, const std::string& b) {
    const bool aNumeric = isNumeric(a);
    const bool bNumeric = isNumeric(b);
    if (aNumeric && bNumeric) {
        // No leading zeros, so the longer is the larger whatever the size.
        if (a.size() != b.size()) {
            // Comparing digits as text avoids any 64-bit limit: "11" is above "2" because it is
            // longer. At equal length, character order is numeric order.
            return a.size() <=> b.size();
        }
        return a.compare(b) <=> 0;
    }
    if (aNumeric != bNumeric) {
        return aNumeric ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    return a.compare(b) <=> 0;
}

std::string joined(const std::vector<std::string>& identifiers) {
    std::string text;
    for (const auto& identifier : identifiers) {
        // An empty result marks the first identifier, which works because identifiers are not
        // empty.
        if (!text.empty()) {
            text += '.';
        }
        text += identifier;
    }
    return text;
}

}  // namespace

SemanticVersion::SemanticVersion(std::uint64_t majorNumber, std::uint64_t minorNumber,
                                 std::uint64_t patchNumber, std::vector<std::string> preRelease,
                                 std::vector<std::string> build)
    : m_major(majorNumber),
      m_minor(minorNumber),
      m_patch(patchNumber),
      m_preRelease(std::move(preRelease)),
      m_build(std::move(build)) {}

std::optional<SemanticVersion> SemanticVersion::parse(std::string_view text) {
    std::vector<std::string> build;
    // The build part goes first because it may contain dashes: in "1.0.0+a-b" the dash must not
    // start a pre-release. A second plus ends up inside an identifier and is refused there.
    if (const auto plus = text.find('+'); plus != std::string_view::npos) {
        auto identifiers = parseIdentifiers(text.substr(plus + 1), false);
        if (!identifiers) {
            return std::nullopt;
        }
        build = std::move(*identifiers);
        text = text.substr(0, plus);
    }
    std::vector<std::string> preRelease;
    // Only the first dash separates, so "1.0.0--x-y" has the one pre-release identifier "-x-y".
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        auto identifiers = parseIdentifiers(text.substr(dash + 1), true);
        if (!identifiers) {
            return std::nullopt;
        }
        preRelease = std::move(*identifiers);
        text = text.substr(0, dash);
    }
    const auto numbers = split(text, '.');
    if (numbers.size() != 3) {
        return std::nullopt;
    }
    const auto major = parseNumber(numbers[0]);
    const auto minor = parseNumber(numbers[1]);
    const auto patch = parseNumber(numbers[2]);
    if (!major || !minor || !patch) {
        return std::nullopt;
    }
    return SemanticVersion(*major, *minor, *patch, std::move(preRelease), std::move(build));
}

std::string SemanticVersion::text() const {
    std::string text =
        std::to_string(m_major) + '.' + std::to_string(m_minor) + '.' + std::to_string(m_patch);
    if (!m_preRelease.empty()) {
        text += '-' + joined(m_preRelease);
    }
    if (!m_build.empty()) {
        text += '+' + joined(m_build);
    }
    return text;
}

std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b) {
    if (const auto order =
            std::tie(a.m_major, a.m_minor, a.m_patch) <=> std::tie(b.m_major, b.m_minor, b.m_patch);
        order != 0) {
        return order;
    }
    if (a.m_preRelease.empty() || b.m_preRelease.empty()) {
        // A release ranks above any of its pre-releases.
        return a.m_preRelease.empty() <=> b.m_preRelease.empty();
    }
    const auto common = std::min(a.m_preRelease.size(), b.m_preRelease.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (const auto order = compareIdentifiers(a.m_preRelease[i], b.m_preRelease[i]);
            order != 0) {
            return order;
        }
    }
    // All shared identifiers were equal, so the count decides: "alpha" has one, "alpha.1" has two
    // and ranks higher.
    return a.m_preRelease.size() <=> b.m_preRelease.size();
}

}  // namespace semver
