/*
 * Translates between plans and their names by scanning one table in both directions. A new plan
 * needs a row and a larger array size; without its row, rawText gives an empty view for it.
 */
#include "account/subscription/UserPlan.h"

#include <array>
#include <utility>

namespace cofferix {

namespace {
constexpr std::array<std::pair<UserPlan, std::string_view>, 3> kPlans{{
    {UserPlan::freemium, "Freemium"},
    {UserPlan::premium, "Premium"},
    {UserPlan::business, "Business"},
}};
}  // namespace

std::optional<UserPlan> userPlanFromRaw(std::string_view raw) {
    for (const auto& [plan, text] : kPlans) {
        if (text == raw) {
            return plan;
        }
    }
    return std::nullopt;
}

std::string_view rawText(UserPlan plan) {
    for (const auto& [candidate, text] : kPlans) {
        if (candidate == plan) {
            return text;
        }
    }
    return {};
}

}  // namespace cofferix
