/*
 * Checks how the EcpSettingsBody record is read from JSON and written back, with no service
 * involved. The cases decode a small body, look at the optional fields and compare what
 * api::writeValue gives with the body they began with. Refused bodies go through one helper that
 * turns the DecodingError into its text, so that a case can see which key was blamed.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "api/components/records/EcpSettingsRecords.h"
#include "api/records/DecodingError.h"
#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace {

using cofferix::EcpSettingsBody;
using json = nlohmann::json;
using AutoLock = EcpSettingsBody::AutoLock;

// Gives an empty text when the body decodes, so a body accepted by mistake fails the caller's
// comparison. An exception of another type is not caught here and fails the test.
std::string settingsRefusal(const json& body) {
    try {
        api::decodeJson<EcpSettingsBody>(body);
        return {};
    } catch (const api::DecodingError& error) {
        return error.what();
    }
}

TEST(EcpSettingsRecords, TheEightAutoLockTextsDecodeToTheirCaseAndWriteBack) {
    const std::pair<const char*, AutoLock> cases[] = {
        {"1 min", AutoLock::oneMin},      {"5 min", AutoLock::fiveMin},
        {"15 min", AutoLock::fifteenMin}, {"1 hour", AutoLock::oneHour},
        {"4 hours", AutoLock::fourHours}, {"1 day", AutoLock::oneDay},
        {"1 week", AutoLock::oneWeek},    {"never", AutoLock::never}};
    for (const auto& [text, value] : cases) {
        const json body{{"auto_lock", text}};
        const auto settings = api::decodeJson<EcpSettingsBody>(body);
        EXPECT_EQ(settings.autoLock, value) << text;
        EXPECT_EQ(api::writeValue(settings), body) << text;
    }
}

TEST(EcpSettingsRecords, AnyOtherAutoLockOrAValueOfAnotherTypeFailsTheRecord) {
    // Each body holds a single key, which lets the loop take the key to blame from the body. "4
    // Hours" differs from an accepted text by one capital, so matching has to respect case.
    const json refused[] = {{{"auto_lock", "4 Hours"}},
                            {{"auto_lock", "2 min"}},
                            {{"auto_lock", 240}},
                            {{"auto_lock", ""}},
                            {{"guest_sharing", "true"}},
                            {{"export_vault", 0}},
                            {{"whitelisted_domains", "example.com"}},
                            {{"whitelisted_domains", json::array({"example.com", 1})}}};
    for (const auto& body : refused) {
        const auto refusal = settingsRefusal(body);
        // With position 0, rfind matches at the very start alone: the message has to begin with
        // the key, and an empty refusal gives npos.
        EXPECT_EQ(refusal.rfind(body.begin().key(), 0), 0u) << body.dump() << " " << refusal;
    }
}

TEST(EcpSettingsRecords, NullAndMissingAreAbsentAndUnknownKeysIgnored) {
    const auto empty = api::decodeJson<EcpSettingsBody>(json::object());
    // These are optionals, so the test is for presence: a flag decoded as false would count as
    // present and fail.
    EXPECT_FALSE(empty.whitelistedDomains || empty.guestSharing || empty.exportVault ||
                 empty.owner2fa || empty.admin2fa || empty.user2fa || empty.autoLock);
    EXPECT_EQ(api::writeValue(empty), json::object());

    const auto nulls = api::decodeJson<EcpSettingsBody>(json{{"guest_sharing", nullptr},
                                                             {"auto_lock", nullptr},
                                                             {"whitelisted_domains", nullptr},
                                                             {"sso", "on"},
                                                             {"seats", 4}});
    EXPECT_FALSE(nulls.guestSharing);
    EXPECT_FALSE(nulls.autoLock);
    EXPECT_EQ(api::writeValue(nulls), json::object());

    // A flag set to false must still be written, unlike an absent one.
    EcpSettingsBody onlyExport;
    onlyExport.exportVault = false;
    EXPECT_EQ(api::writeValue(onlyExport).dump(), R"({"export_vault":false})");
}

TEST(EcpSettingsRecords, EveryFieldRoundTrips) {
    // Neighbouring flags hold opposite values, so one written under its neighbour's key would
    // show.
    const json body{{"whitelisted_domains", {"example.com", "example.org"}},
                    {"guest_sharing", true},
                    {"export_vault", false},
                    {"owner_2fa", true},
                    {"admin_2fa", false},
                    {"user_2fa", true},
                    {"auto_lock", "1 week"}};
    EXPECT_EQ(api::writeValue(api::decodeJson<EcpSettingsBody>(body)), body);
}

}  // namespace
