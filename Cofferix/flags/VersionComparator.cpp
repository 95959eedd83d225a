/*
 * Checks the application's version against a condition such as ">=1.4.2". checkCondition() splits
 * the text into operator and version and hands both to compare(), which reads the running version
 * anew at each call, parses both sides and applies the operator.
 */
#include "flags/VersionComparator.h"

#include "VexoLogger/Bundle.h"
#include "common/device/BundleInformation.h"
#include "semver/SemanticVersion.h"

namespace cofferix {

VersionComparator::ApplicationVersion VersionComparator::bundleVersion() {
    return []() -> std::optional<std::string> {
        const auto version = shortVersionString(*vexo::Bundle::main());
        if (!version) {
            return std::nullopt;
        }
        return version->toStdString();
    };
}

VersionComparator::VersionComparator(ApplicationVersion applicationVersion)
    : m_applicationVersion(std::move(applicationVersion)) {}

VersionCheck VersionComparator::checkCondition(std::string_view condition) const {
    for (VersionType type : kAllVersionTypes) {
        const std::string_view op = rawText(type);
        if (condition.find(op) == std::string_view::npos) {
            continue;
        }
        std::string version;
        // For ">=1.4.2" the two characters of ">=" are skipped and the rest is copied one by one,
        // leaving "1.4.2". Spaces are copied too and reach the parser.
        for (std::size_t at = 0; at < condition.size();) {
            if (condition.substr(at, op.size()) == op) {
                at += op.size();
            } else {
                version += condition[at++];
            }
        }
        return compare(version, type);
    }
    return VersionCheck::doesNotHold;
}

VersionCheck VersionComparator::compare(std::string_view versionText, VersionType type) const {
    const std::optional<std::string> running =
        m_applicationVersion ? m_applicationVersion() : std::nullopt;
    // A missing application version is told apart from an unreadable one: it gives doesNotHold, so
    // callers do not report it as unparsable.
    if (!running) {
        return VersionCheck::doesNotHold;
    }
    const auto application = semver::SemanticVersion::parse(*running);
    const auto condition = semver::SemanticVersion::parse(versionText);
    if (!application || !condition) {
        return VersionCheck::unparsable;
    }
    bool holds = false;
    switch (type) {
        case VersionType::lower:
            holds = *application < *condition;
            break;
        case VersionType::greater:
            holds = *condition < *application;
            break;
        case VersionType::lowerOrEqual:
            // All four operators are built from less-than. For 1.4.2 against 1.4.2 neither side is
            // less, so both "or equal" forms hold and both strict forms do not.
            holds = !(*condition < *application);
            break;
        case VersionType::greaterOrEqual:
            holds = !(*application < *condition);
            break;
    }
    return holds ? VersionCheck::holds : VersionCheck::doesNotHold;
}

}  // namespace cofferix
