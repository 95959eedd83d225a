#pragma once

#include <string_view>

namespace cofferix {

// The name of a remote feature flag; every name the application does not know reads as `none`.
enum class FeatureType {
    forceUpdate,
    applicationEnabled,
    businessAccountsEnabled,
    shareOptionEnabled,
    shareComingSoonEnabled,
    none
};

// The type whose raw text is exactly `raw`; `none` for any other text.
FeatureType featureTypeFromRaw(std::string_view raw);
std::string_view rawText(FeatureType type);

// `unknown` until a feature's first evaluation, which follows its creation at once.
enum class FeatureState { enabled, disabled, unknown };

}  // namespace cofferix
