/*
 * Declares the records for reading an organisation's settings, and the JSON texts of the auto-lock
 * choices. The request record carries the organisation's id; the settings record holds optionals,
 * so a setting that was absent stays distinct from one that is false or an empty list.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/records/EnumText.h"

namespace api {
class JsonObjectReader;
class JsonObjectWriter;
}  // namespace api

namespace cofferix {

// The parameters of the organisation-settings read.
struct EcpSettingsRequestBody {
    std::string organizationUuid;

    static EcpSettingsRequestBody read(const api::JsonObjectReader& reader);
    void write(api::JsonObjectWriter& writer) const;
};

// An organisation's settings; every member optional.
struct EcpSettingsBody {
    // Decoded and carried only: the organisation's policy does not drive the user's own
    // auto-lock.
    enum class AutoLock { oneMin, fiveMin, fifteenMin, oneHour, fourHours, oneDay, oneWeek, never };
    static constexpr std::string_view kRecordName = "EcpSettingsBody";

    std::optional<std::vector<std::string>> whitelistedDomains;
    std::optional<bool> guestSharing;
    std::optional<bool> exportVault;
    std::optional<bool> owner2fa;
    std::optional<bool> admin2fa;
    std::optional<bool> user2fa;
    std::optional<AutoLock> autoLock;

    static EcpSettingsBody read(const api::JsonObjectReader& reader);
    void write(api::JsonObjectWriter& writer) const;
};

}  // namespace cofferix

// Has to be declared before any code reads or writes an AutoLock as text, which is why it stands
// beside the enum.
template <>
struct api::EnumText<cofferix::EcpSettingsBody::AutoLock> {
    using A = cofferix::EcpSettingsBody::AutoLock;
    // An enumerator added to AutoLock needs its own pair here. The text is matched exactly: "4
    // hours" gives fourHours, while "4 Hours" fails the read.
    static constexpr std::pair<A, std::string_view> cases[] = {
        {A::oneMin, "1 min"},   {A::fiveMin, "5 min"},     {A::fifteenMin, "15 min"},
        {A::oneHour, "1 hour"}, {A::fourHours, "4 hours"}, {A::oneDay, "1 day"},
        {A::oneWeek, "1 week"}, {A::never, "never"}};
};
