/*
 * Turns one feature's settings into an enabled or disabled state. The constructor sorts the
 * settings by weight; evaluated() copies the feature and stores in the copy what evaluate()
 * returns. evaluate() runs settingPasses() over the sorted settings and stops at the first that
 * fails. A setting is checked for version, then plan, then test group. The looked-up group is
 * shared by the settings of one pass, and unreadable version conditions gather in the caller's
 * issues object.
 */
#include "flags/CofferixFeature.h"

#include <algorithm>
#include <charconv>

namespace cofferix {

namespace {

// std::from_chars accepts a leading minus but no plus, so one plus is stripped by hand. The whole
// text must be digits that fit 64 bits: "+5" gives 5, while "", "+", "5x" and " 5" give none.
std::optional<std::int64_t> decimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // "+-5" is no number.
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Whether the plan meets the least plan a setting names; an unknown text or "Freemium" names
// none.
bool planMeets(UserPlan plan, std::string_view required) {
    switch (userPlanFromRaw(required).value_or(UserPlan::freemium)) {
        case UserPlan::business:
            return plan == UserPlan::business;
        case UserPlan::premium:
            return plan == UserPlan::premium || plan == UserPlan::business;
        case UserPlan::freemium:
            return true;
    }
    return true;
}

}  // namespace

// "1-2-9" gives 1 to 9, the middle piece being dropped. "5" has no dash, so both bounds are 5.
// "-7" has an empty first piece and therefore gives 0 to 100.
std::pair<std::int64_t, std::int64_t> testGroupRange(std::string_view availability) {
    const std::size_t firstDash = availability.find('-');
    const std::string_view first = availability.substr(0, firstDash);
    const std::string_view last = firstDash == std::string_view::npos
                                      ? availability
                                      : availability.substr(availability.rfind('-') + 1);
    const auto lower = decimal(first);
    const auto upper = decimal(last);
    if (!lower || !upper) {
        return {0, 100};
    }
    return {*lower, *upper};
}

CofferixFeature::CofferixFeature(FeatureType featureType,
                                 std::vector<FeatureConfigSettings> settings,
                                 VersionComparator versionComparator)
    : m_featureType(featureType),
      m_settings(std::move(settings)),
      m_versionComparator(std::move(versionComparator)) {
    // The front setting later supplies the flag's value, so ties must keep their order: with
    // weights 5, 1, 1 the earlier of the two ones comes first.
    std::stable_sort(m_settings.begin(), m_settings.end(),
                     [](const FeatureConfigSettings& a, const FeatureConfigSettings& b) {
                         return a.weight < b.weight;
                     });
}

bool CofferixFeature::settingPasses(const FeatureConfigSettings& setting,
                                    const FeatureEvaluationContext& context,
                                    FeatureEvaluationIssues& issues,
                                    std::optional<std::optional<std::int64_t>>& testGroup) const {
    if (setting.appVersion) {
        const VersionCheck check = m_versionComparator.checkCondition(*setting.appVersion);
        if (check == VersionCheck::unparsable) {
            issues.unparsableConditions.push_back(*setting.appVersion);
        }
        if (check != VersionCheck::holds) {
            return false;
        }
    }
    if (!setting.additional) {
        return true;
    }
    if (setting.additional->userPlan &&
        !planMeets(context.userPlan, *setting.additional->userPlan)) {
        return false;
    }
    if (setting.additional->availability) {
        // The outer optional tells whether the lookup has run, the inner one whether it found a
        // group. With a single optional, a user without a group would be looked up again for each
        // setting that has an availability.
        if (!testGroup) {
            testGroup.emplace(context.testGroup ? context.testGroup() : std::nullopt);
        }
        // Without a group the range is not even parsed and the setting passes.
        if (*testGroup) {
            const auto [lower, upper] = testGroupRange(*setting.additional->availability);
            return lower <= **testGroup && **testGroup <= upper;
        }
    }
    return true;
}

bool CofferixFeature::evaluate(const FeatureEvaluationContext& context,
                               FeatureEvaluationIssues& issues) const {
    std::optional<std::optional<std::int64_t>> testGroup;
    return std::all_of(m_settings.begin(), m_settings.end(),
                       [&](const FeatureConfigSettings& setting) {
                           return settingPasses(setting, context, issues, testGroup);
                       });
}

CofferixFeature CofferixFeature::evaluated(const FeatureEvaluationContext& context,
                                           FeatureEvaluationIssues& issues) const {
    CofferixFeature copy = *this;
    copy.m_state = evaluate(context, issues) ? FeatureState::enabled : FeatureState::disabled;
    return copy;
}

}  // namespace cofferix
