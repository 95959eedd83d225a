#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace semver {

// "major.minor.patch[-pre.release][+build.meta]". A plain value, safe to share between threads.
class SemanticVersion {
public:
    SemanticVersion(std::uint64_t majorNumber, std::uint64_t minorNumber, std::uint64_t patchNumber,
                    std::vector<std::string> preRelease = {}, std::vector<std::string> build = {});

    // The whole text must be one version: numbers without leading zeros (pre-release numbers
    // too), identifiers of [0-9A-Za-z-] and never empty, no white space, no leading "v".
    // Anything else gives none.
    static std::optional<SemanticVersion> parse(std::string_view text);

    // The text that parse() reads back to an equal value.
    std::string text() const;

    std::uint64_t majorVersion() const noexcept { return m_major; }
    std::uint64_t minorVersion() const noexcept { return m_minor; }
    std::uint64_t patchVersion() const noexcept { return m_patch; }
    const std::vector<std::string>& preRelease() const noexcept { return m_preRelease; }
    const std::vector<std::string>& build() const noexcept { return m_build; }

    // Precedence: numbers first, a pre-release below its release, pre-release identifiers one
    // by one (numbers numerically and below words, words in ASCII order, more identifiers
    // above fewer). The build part takes no part, in ordering or in equality.
    friend std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b);
    friend bool operator==(const SemanticVersion& a, const SemanticVersion& b) {
        return (a <=> b) == 0;
    }

private:
    std::uint64_t m_major;
    std::uint64_t m_minor;
    std::uint64_t m_patch;
    std::vector<std::string> m_preRelease;
    std::vector<std::string> m_build;
};

}  // namespace semver
