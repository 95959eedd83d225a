#pragma once

#include <string_view>
#include <utility>

#include "api/records/EnumText.h"

namespace api {

// A share action whose signature authorises it; its text is what is signed.
enum class ShareAction { accept, reject, remove, removeAll };

template <>
struct EnumText<ShareAction> {
    static constexpr std::pair<ShareAction, std::string_view> cases[] = {
        {ShareAction::accept, "accept"},
        {ShareAction::reject, "reject"},
        {ShareAction::remove, "remove"},
        {ShareAction::removeAll, "remove-all"}};
};

}  // namespace api
