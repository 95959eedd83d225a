/*
 * Checks how the organization, invite, member and settings records read from and write to JSON,
 * alone and nested in a user. A table of record kinds pairs a fixture and a key list with
 * functions for refusal and round trip, so the general tests loop over the kinds without naming
 * their types. Refusals are compared as text, which starts with the path of the offending key. Two
 * parameterized suites cover the optional expiration date and the way one bad organization record
 * makes the whole user fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "account/records/Organization.h"
#include "account/records/OrganizationInvite.h"
#include "account/records/OrganizationSettings.h"
#include "account/records/OrganizationUser.h"
#include "account/records/User.h"
#include "account/testsupport/OrganizationFixtures.h"
#include "api/ResponseDecoding.h"
#include "api/records/DecodingError.h"
#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"
#include "api/testing/RecordingDoubles.h"

namespace {

using namespace cofferix;
using Json = nlohmann::json;
using accounttest::organizationInviteJson;
using accounttest::organizationJson;
using accounttest::organizationSettingsJson;
using accounttest::organizationUserJson;

// The description of the reader's refusal, or "" when the JSON reads as T.
template <typename T>
std::string refusalOf(const Json& json) {
    // The decoded value is dropped, since the caller wants just the outcome. An exception of
    // another type is not caught here and fails the running test.
    try {
        api::decodeJson<T>(json);
        return {};
    } catch (const api::DecodingError& error) {
        return error.what();
    }
}

std::vector<std::string> sortedKeys(const Json& object) {
    std::vector<std::string> keys;
    // nlohmann::json keeps object keys in an ordered map by default, so the names already come out
    // sorted.
    for (const auto& [key, value] : object.items()) {
        keys.push_back(key);
    }
    return keys;
}

std::vector<std::string> sorted(std::vector<std::string> keys) {
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Builds a user from the six required keys plus the given one, so a refusal in a test can be
// traced to the member that was added.
Json userWith(const char* key, Json value) {
    Json user{{"id", 7},
              {"email", "ada@example.com"},
              {"salt", "c2FsdHNhbHRzYWx0c2FsdA=="},
              {"created_at", "2024-01-02T03:04:05+0000"},
              {"updated_at", "2024-01-02T03:04:05+0000"},
              {"verified", true}};
    user[key] = std::move(value);
    return user;
}

// One record kind of the table: its complete fixture, its keys in table order, its refusal.
struct RecordKind {
    const char* name;
    // Returns a new document on each call, so a test may damage its copy without affecting the
    // next one.
    std::function<Json()> fixture;
    std::vector<std::string> keys;
    // Plain function pointers let instantiations of one template for different record types share
    // a column of the table.
    std::string (*refusal)(const Json&);
    Json (*roundTrip)(const Json&);  // decode, encode, decode, encode
};

template <typename T>
Json roundTripOf(const Json& json) {
    const auto first = api::decodeJson<T>(json);
    const auto written = api::writeValue(first);
    const auto second = api::decodeJson<T>(written);
    // EXPECT_EQ fits here where ASSERT_EQ would not compile: a failed ASSERT returns without a
    // value, and this function returns a Json.
    EXPECT_EQ(second, first);
    return api::writeValue(second);
}

// Defined before the table, which copies it during static initialisation. It holds ten keys,
// expiration_date included, and the expiration test counts on that number.
const std::vector<std::string> kOrganizationKeys{
    "id",   "created_at", "updated_at", "title", "uuid", "purchased_seats", "expiration_date",
    "free", "type",       "quota_id"};

// Fixtures that take an argument are wrapped in a lambda, because the table calls them with none.
const RecordKind kKinds[] = {
    {"Organization", organizationJson, kOrganizationKeys, refusalOf<Organization>,
     roundTripOf<Organization>},
    {"OrganizationInvite",
     organizationInviteJson,
     {"id", "created_at", "updated_at", "organization_id", "status", "type", "email", "creator_id",
      "organization"},
     refusalOf<OrganizationInvite>,
     roundTripOf<OrganizationInvite>},
    {"OrganizationUser",
     [] { return organizationUserJson("admin"); },
     {"id", "created_at", "updated_at", "organization_id", "user_id", "user_uuid", "email", "role",
      "status", "status_changed_at", "last_activity_at", "organization"},
     refusalOf<OrganizationUser>,
     roundTripOf<OrganizationUser>},
    {"OrganizationSettings",
     [] { return organizationSettingsJson("sso"); },
     {"id", "created_at", "updated_at", "organization_id", "key"},
     refusalOf<OrganizationSettings>,
     roundTripOf<OrganizationSettings>},
};

TEST(OrganizationRecords, EachRoundTripsWithExactlyItsTableKeys) {
    for (const auto& kind : kKinds) {
        const auto json = kind.fixture();
        // Checked before the round trip: a key absent from the fixture could not be missed in the
        // output, so the comparison below would prove nothing about it.
        ASSERT_EQ(sorted(sortedKeys(json)), sorted(kind.keys)) << kind.name;
        EXPECT_EQ(kind.roundTrip(json), json) << kind.name;
    }
}

TEST(OrganizationRecords, EveryRequiredKeyFailsTheRecordWhenMissingNullOrMistyped) {
    // These three may be absent or null and have tests of their own. The remaining keys of a kind
    // are each tried missing, null and mistyped.
    const std::set<std::string> optional{"expiration_date", "status_changed_at",
                                         "last_activity_at"};
    for (const auto& kind : kKinds) {
        for (const auto& key : kind.keys) {
            if (optional.count(key) != 0) {
                continue;
            }
            auto missing = kind.fixture();
            missing.erase(key);
            EXPECT_EQ(kind.refusal(missing), key + ": missing") << kind.name;
            auto nulled = kind.fixture();
            nulled[key] = nullptr;
            // rfind with position 0 matches a prefix without looking further. The type named after
            // "expected " depends on the key, so the comparison stops before it.
            EXPECT_EQ(kind.refusal(nulled).rfind(key + ": expected ", 0), 0u) << kind.name;
            auto mistyped = kind.fixture();
            // No key in the table holds an array, so one wrong value serves for numbers, texts,
            // booleans and objects alike.
            mistyped[key] = Json::array();
            EXPECT_EQ(kind.refusal(mistyped).rfind(key + ": expected ", 0), 0u) << kind.name;
        }
    }
}

TEST(OrganizationRecords, IntegersSentAsTextOrFractionsFail) {
    for (const auto& kind : kKinds) {
        for (const char* key :
             {"id", "organization_id", "user_id", "creator_id", "purchased_seats", "quota_id"}) {
            // The key list is the union over the kinds, so keys that a kind lacks are skipped.
            // OrganizationSettings has id and organization_id, which gives 2 keys times 3 bad
            // values, or 6 checks.
            if (std::find(kind.keys.begin(), kind.keys.end(), key) == kind.keys.end()) {
                continue;
            }
            // A text, a fraction and 2^63, which is one above the largest std::int64_t, must be
            // refused rather than converted, cut or wrapped.
            for (const Json& bad :
                 {Json("12"), Json(12.5), Json(std::uint64_t{9223372036854775808u})}) {
                auto json = kind.fixture();
                json[key] = bad;
                EXPECT_EQ(kind.refusal(json).rfind(std::string(key) + ": ", 0), 0u)
                    << kind.name << " " << key << " " << bad.dump();
            }
        }
    }
}

TEST(OrganizationRecords, UnlistedKeysAreDropped) {
    for (const auto& kind : kKinds) {
        auto json = kind.fixture();
        json["value"] = "on";
        json["extra"] = Json::object({{"a", 1}});
        EXPECT_EQ(kind.refusal(json), "") << kind.name;
        // Compared with an untouched fixture, not with json, which shows that the two added keys
        // are gone from the output.
        EXPECT_EQ(kind.roundTrip(json), kind.fixture()) << kind.name;
    }
}

struct ExpirationCase {
    const char* name;
    std::function<void(Json&)> change;
    // The member expected after decoding; none stands for an absent key as well as for a null one.
    std::optional<std::string> date;
};

class OrganizationExpiration : public testing::TestWithParam<ExpirationCase> {};

TEST_P(OrganizationExpiration, IsOptionalAndWrittenOnlyWhenPresent) {
    auto json = organizationJson();
    GetParam().change(json);
    const auto organization = api::decodeJson<Organization>(json);
    EXPECT_EQ(organization.expirationDate, GetParam().date);
    const auto written = api::writeValue(organization);
    EXPECT_EQ(written.contains("expiration_date"), GetParam().date.has_value());
    // In the "Null" case the input has ten keys, the date decodes to none, and nine keys are
    // written: a null does not come back as a null.
    EXPECT_EQ(written.size(), GetParam().date ? 10u : 9u);

    // The nested organisation of an invitation follows the same rule.
    auto invite = organizationInviteJson();
    invite["organization"] = json;
    const auto writtenInvite = api::writeValue(api::decodeJson<OrganizationInvite>(invite));
    // Measured against the written organization instead of json, because in the "Null" case json
    // still carries the null key that writing leaves out.
    EXPECT_EQ(writtenInvite["organization"], written);
}

// The last argument names each test after its case, so case names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, OrganizationExpiration,
    testing::Values(
        ExpirationCase{"Absent", [](Json& json) { json.erase("expiration_date"); }, std::nullopt},
        ExpirationCase{"Null", [](Json& json) { json["expiration_date"] = nullptr; }, std::nullopt},
        ExpirationCase{"Present", [](Json&) {}, "2025-02-03T04:05:06+0000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OrganizationRecords, AnExpirationDateOfAnotherTypeFails) {
    auto json = organizationJson();
    // The key is optional, but that covers just absence and null; a number is still refused
    // instead of being read as a time.
    json["expiration_date"] = 1700000000;
    EXPECT_EQ(refusalOf<Organization>(json).rfind("expiration_date: expected text", 0), 0u);
}

TEST(OrganizationRecords, TimeStampsStayTheServiceTexts) {
    // Reading these records does no date parsing, so text that is no date, and even empty text,
    // passes through unchanged.
    auto json = organizationJson();
    json["created_at"] = "yesterday";
    json["updated_at"] = "";
    const auto organization = api::decodeJson<Organization>(json);
    EXPECT_EQ(organization.createdAt, "yesterday");
    EXPECT_EQ(organization.updatedAt, "");
}

TEST(OrganizationRecords, EqualityAndHashCoverEveryField) {
    const auto base = api::decodeJson<Organization>(organizationJson());
    auto later = base;
    later.updatedAt = "2024-02-03T04:05:07+0000";
    EXPECT_NE(base, later);
    EXPECT_EQ(base, api::decodeJson<Organization>(organizationJson()));
    // Equal records must hash alike, or an unordered_set could hold the same record twice.
    EXPECT_EQ(std::hash<Organization>{}(base),
              std::hash<Organization>{}(api::decodeJson<Organization>(organizationJson())));

    std::vector<Organization> variants{base, later};
    // Each change touches one field. updatedAt is missing here because later already covers it,
    // and expirationDate appears twice, since no date and an empty text must count as different.
    const std::vector<std::function<void(Organization&)>> changes{
        [](Organization& o) { ++o.id; },
        [](Organization& o) { o.createdAt += "x"; },
        [](Organization& o) { o.title += "x"; },
        [](Organization& o) { o.uuid += "x"; },
        [](Organization& o) { ++o.purchasedSeats; },
        [](Organization& o) { o.expirationDate.reset(); },
        [](Organization& o) { o.expirationDate = ""; },
        [](Organization& o) { o.free = !o.free; },
        [](Organization& o) { o.type += "x"; },
        [](Organization& o) { ++o.quotaId; },
    };
    for (const auto& change : changes) {
        auto variant = base;
        change(variant);
        EXPECT_NE(variant, base);
        variants.push_back(variant);
    }
    const std::unordered_set<Organization> set(variants.begin(), variants.end());
    // The set keeps one of each group of equal records. Two starting records plus ten changes make
    // 12, and 12 kept means that no two of them compare equal.
    EXPECT_EQ(set.size(), variants.size());
    EXPECT_EQ(set.count(base), 1u);
    EXPECT_EQ(set.count(later), 1u);
}

struct UserCase {
    const char* name;
    Json user;
    std::string refusedAt;  // "" when the user decodes
};

class OrganizationRecordsInTheUser : public testing::TestWithParam<UserCase> {};

TEST_P(OrganizationRecordsInTheUser, FailTheWholeUser) {
    apitest::LogCapture log;
    // The user is decoded twice: here from bytes, which gives an empty result and a log line on
    // failure, and below through the throwing reader, which gives the exact path.
    const auto user = cofferix::decode<User>(QByteArray::fromStdString(GetParam().user.dump()),
                                             true, log.logger());
    const auto description = refusalOf<User>(GetParam().user);
    if (GetParam().refusedAt.empty()) {
        EXPECT_TRUE(user) << description;
        EXPECT_EQ(log.count("Error: trying to decode"), 0u);
    } else {
        EXPECT_FALSE(user);
        // One line naming User is expected although the fault lies in a nested record.
        EXPECT_EQ(log.count("Error: trying to decode User"), 1u);
        EXPECT_EQ(description, GetParam().refusedAt);
    }
}

// Removes a key one level down, from the organization inside the invite, while the invite's own
// keys stay complete.
Json inviteWithout(const char* organizationKey) {
    auto invite = organizationInviteJson();
    invite["organization"].erase(organizationKey);
    return invite;
}

Json withMember(const char* key, Json value) {
    auto json = organizationUserJson("user");
    json[key] = std::move(value);
    return json;
}

// The first case puts a good invite before the broken one, so the path must show index 1. An empty
// organization object is reported by its id alone, as the reader stops at the first failure. A
// role such as "Owner" decodes, because the role is kept as text.
INSTANTIATE_TEST_SUITE_P(
    Table, OrganizationRecordsInTheUser,
    testing::Values(
        UserCase{"InviteOrganizationWithoutQuota",
                 userWith("organization_invites",
                          Json::array({organizationInviteJson(), inviteWithout("quota_id")})),
                 "organization_invites[1].organization.quota_id: missing"},
        UserCase{"InviteOrganizationIdAsText", userWith("organization_invites", Json::array({[] {
                                                            // The lambda is called on the spot to build an
                                                            // altered copy inside the table.
                                                            auto invite = organizationInviteJson();
                                                            invite["organization_id"] = "12";
                                                            return invite;
                                                        }()})),
                 "organization_invites[0].organization_id: expected integer, got string"},
        UserCase{"MemberOrganizationIdAsText",
                 userWith("organization_user", withMember("organization_id", "12")),
                 "organization_user.organization_id: expected integer, got string"},
        UserCase{"SettingsOrganizationIdAsText", userWith("organization_settings", Json::array({[] {
                                                              auto entry =
                                                                  organizationSettingsJson("sso");
                                                              entry["organization_id"] = "12";
                                                              return entry;
                                                          }()})),
                 "organization_settings[0].organization_id: expected integer, got string"},
        UserCase{"MemberWithBrokenOrganization",
                 userWith("organization_user", withMember("organization", Json::object())),
                 "organization_user.organization.id: missing"},
        UserCase{"CapitalisedRoleDecodes",
                 userWith("organization_user", organizationUserJson("Owner")), ""},
        UserCase{"EmptySettings", userWith("organization_settings", Json::array()), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The member record has twelve keys, two of them optional. Absent or null, both decode to none and
// are left out on writing, which leaves ten.
TEST(OrganizationUserRecords, WithoutOrWithNullTimeStampsWritesTenKeys) {
    for (const bool asNull : {false, true}) {
        auto json = organizationUserJson("readonly");
        for (const char* key : {"status_changed_at", "last_activity_at"}) {
            if (asNull) {
                json[key] = nullptr;
            } else {
                json.erase(key);
            }
        }
        const auto member = api::decodeJson<OrganizationUser>(json);
        EXPECT_FALSE(member.statusChangedAt);
        EXPECT_FALSE(member.lastActivityAt);
        const auto written = api::writeValue(member);
        EXPECT_EQ(written.size(), 10u) << asNull;
        EXPECT_FALSE(written.contains("status_changed_at") || written.contains("last_activity_at"));
    }
}

TEST(OrganizationUserRecords, TheMembershipOfTheUserIsTyped) {
    const auto user =
        api::decodeJson<User>(userWith("organization_user", organizationUserJson("admin")));
    ASSERT_TRUE(user.organizationUser);
    EXPECT_EQ(user.organizationUser->organization.title, "Example Ltd");
    EXPECT_EQ(user.organizationUser->userId, 7);
    EXPECT_EQ(user.organizationUserRole(), User::OrganizationUserRole::admin);

    // An empty array stays distinct from an absent key: the optional is set, its list is empty,
    // and it is written back as an array.
    const auto empty = api::decodeJson<User>(userWith("organization_settings", Json::array()));
    ASSERT_TRUE(empty.organizationSettings);
    EXPECT_TRUE(empty.organizationSettings->empty());
    EXPECT_EQ(empty.toJson()["organization_settings"], Json::array());
}

}  // namespace
