#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "flags/VersionType.h"

namespace cofferix {

// Why a version condition does or does not hold. `unparsable`: the condition's version or the
// application's is no semantic version; such a condition does not hold either.
enum class VersionCheck { holds, doesNotHold, unparsable };

// Decides whether the running application's version meets a feature setting's "appVersion"
// condition. Stateless but for where it reads the application's version; safe from any thread
// when that function is.
class VersionComparator {
public:
    // The application's version text; none when the bundle has none.
    using ApplicationVersion = std::function<std::optional<std::string>()>;

    // The bundle's short version string.
    static ApplicationVersion bundleVersion();

    explicit VersionComparator(ApplicationVersion applicationVersion = bundleVersion());

    // The first of "<=", "<", ">=", ">" that the text contains, every occurrence of it removed;
    // the rest, untrimmed, is the version. A text with no operator does not hold.
    VersionCheck checkCondition(std::string_view condition) const;
    // The application's version against `versionText` by the operator.
    VersionCheck compare(std::string_view versionText, VersionType type) const;

    bool isConditionMet(std::string_view condition) const {
        return checkCondition(condition) == VersionCheck::holds;
    }

private:
    ApplicationVersion m_applicationVersion;
};

}  // namespace cofferix
