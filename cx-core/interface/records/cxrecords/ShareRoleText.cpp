/*
 * Converts share roles to texts and back by scanning one table in both directions; a value or text
 * missing from it raises the same error.
 */
#include "cxrecords/ShareRoleText.h"

#include <fmt/format.h>

#include <array>
#include <utility>

#include "cxexception/CxCoreException.h"

namespace cxcore {
namespace {

constexpr std::array<std::pair<ShareRole, std::string_view>, 3> kRoleTexts{{
    {ShareRole::owner, "owner"},
    {ShareRole::user, "user"},
    {ShareRole::readonly, "readonly"},
}};

// Declared noreturn so both converters can end in this call without a return value.
[[noreturn]] void throwUnsupported(std::string_view shown) {
    throw CxCoreException(CxCoreException::InvalidShareRole,
                          fmt::format("Share role {} is not supported", shown));
}

}  // namespace

std::string toString(ShareRole role) {
    for (const auto& [value, text] : kRoleTexts) {
        if (value == role) {
            return std::string(text);
        }
    }
    throwUnsupported(std::to_string(static_cast<std::int32_t>(role)));
}

// The match is exact: "Owner" and an empty text both raise.
ShareRole shareRoleFromString(std::string_view text) {
    for (const auto& [value, name] : kRoleTexts) {
        if (name == text) {
            return value;
        }
    }
    throwUnsupported(text);
}

}  // namespace cxcore
