/*
 * Maps flag names to types and back through one table searched from either side, so both
 * directions always agree.
 */
#include "flags/FeatureType.h"

#include <array>
#include <utility>

namespace cofferix {

namespace {

constexpr std::array<std::pair<FeatureType, std::string_view>, 6> kTypes{{
    {FeatureType::forceUpdate, "forceUpdate"},
    {FeatureType::applicationEnabled, "applicationEnabled"},
    {FeatureType::businessAccountsEnabled, "businessAccountsEnabled"},
    {FeatureType::shareOptionEnabled, "shareOptionEnabled"},
    {FeatureType::shareComingSoonEnabled, "shareComingSoonEnabled"},
    {FeatureType::none, "none"},
}};

}  // namespace

FeatureType featureTypeFromRaw(std::string_view raw) {
    for (const auto& [type, text] : kTypes) {
        if (text == raw) {
            return type;
        }
    }
    // Matching is exact and case-sensitive, so "ForceUpdate" ends here just like a name the table
    // lacks, and the caller still gets a usable type.
    return FeatureType::none;
}

std::string_view rawText(FeatureType type) {
    for (const auto& [candidate, text] : kTypes) {
        if (candidate == type) {
            return text;
        }
    }
    return {};
}

}  // namespace cofferix
