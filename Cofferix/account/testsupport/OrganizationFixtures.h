#pragma once

#include <nlohmann/json.hpp>
#include <string>

// One complete JSON object per organisation record, as the account service sends them inside
// the user record. Every test that seeds an organisation starts from these and changes only the
// keys it is about.
namespace accounttest {

// Every key of the organisation, "expiration_date" included.
nlohmann::json organizationJson();
// A pending invitation into organizationJson().
nlohmann::json organizationInviteJson();
// A membership of organizationJson() with the given role text and both optional time stamps.
nlohmann::json organizationUserJson(const std::string& role);
// A setting entry of organizationJson() named `key`.
nlohmann::json organizationSettingsJson(const std::string& key);

}  // namespace accounttest
