#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "account/subscription/UserPlan.h"
#include "api/components/records/FeatureDocument.h"
#include "flags/FeatureType.h"
#include "flags/VersionComparator.h"

namespace cofferix {

// What one evaluation pass checks the settings against.
struct FeatureEvaluationContext {
    UserPlan userPlan = UserPlan::freemium;
    // The stored user's test group; none when no user is stored, the stored data does not
    // decode or the user has none. Called at most once per pass, and only when a setting has an
    // availability.
    std::function<std::optional<std::int64_t>()> testGroup;
};

// What an evaluation pass met that it could not read: the version conditions (or the
// application's version) that are no versions. They do not hold.
struct FeatureEvaluationIssues {
    std::vector<std::string> unparsableConditions;
};

class CofferixFeatureProtocol {
public:
    virtual ~CofferixFeatureProtocol() = default;
    virtual FeatureType featureType() const = 0;
    virtual FeatureState state() const = 0;
    // Sorted by ascending weight; settings of equal weight in document order.
    virtual const std::vector<FeatureConfigSettings>& settings() const = 0;
};

// One evaluated flag of the feature document. A plain value: made, evaluated, then only read,
// so copies can be shared between threads.
class CofferixFeature final : public CofferixFeatureProtocol {
public:
    CofferixFeature(FeatureType featureType, std::vector<FeatureConfigSettings> settings,
                    VersionComparator versionComparator = VersionComparator());

    FeatureType featureType() const override { return m_featureType; }
    FeatureState state() const override { return m_state; }
    const std::vector<FeatureConfigSettings>& settings() const override { return m_settings; }

    // Whether every setting passes, in weight order (the first that fails ends it); a feature
    // without settings holds. What could not be read goes to `issues`.
    bool evaluate(const FeatureEvaluationContext& context, FeatureEvaluationIssues& issues) const;
    // A copy whose state is the evaluation's result.
    CofferixFeature evaluated(const FeatureEvaluationContext& context,
                              FeatureEvaluationIssues& issues) const;

private:
    bool settingPasses(const FeatureConfigSettings& setting,
                       const FeatureEvaluationContext& context, FeatureEvaluationIssues& issues,
                       std::optional<std::optional<std::int64_t>>& testGroup) const;

    FeatureType m_featureType;
    FeatureState m_state = FeatureState::unknown;
    std::vector<FeatureConfigSettings> m_settings;
    VersionComparator m_versionComparator;
};

// The closed range of test groups an "availability" text admits: the first and the last piece
// between "-" as decimal integers (an optional sign, nothing else); 0 to 100 when either does
// not read. A range whose upper bound is below its lower bound admits no group.
std::pair<std::int64_t, std::int64_t> testGroupRange(std::string_view availability);

}  // namespace cofferix
