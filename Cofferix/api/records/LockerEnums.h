#pragma once

#include <string_view>
#include <utility>

#include "api/records/EnumText.h"

namespace api {

// The state of a key entry's share.
enum class LockerStatus { pending, accepted };

// One right of a key holder.
enum class LockerItemAcls { owner, user, readonly };

template <>
struct EnumText<LockerStatus> {
    static constexpr std::pair<LockerStatus, std::string_view> cases[] = {
        {LockerStatus::pending, "pending"}, {LockerStatus::accepted, "accepted"}};
};

template <>
struct EnumText<LockerItemAcls> {
    static constexpr std::pair<LockerItemAcls, std::string_view> cases[] = {
        {LockerItemAcls::owner, "owner"},
        {LockerItemAcls::user, "user"},
        {LockerItemAcls::readonly, "readonly"}};
};

}  // namespace api
