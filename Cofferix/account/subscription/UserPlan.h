#pragma once

#include <compare>
#include <optional>
#include <string_view>

namespace cofferix {

// The user's storage plan, ordered: freemium < premium < business.
enum class UserPlan { freemium, premium, business };

// The plan whose name is exactly `raw` ("Freemium", "Premium", "Business"; letter case counts),
// none for any other text.
std::optional<UserPlan> userPlanFromRaw(std::string_view raw);
std::string_view rawText(UserPlan plan);

}  // namespace cofferix
