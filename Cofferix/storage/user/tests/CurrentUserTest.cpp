/*
 * Checks how currentUser rebuilds a user from three settings values: the user, the identity and
 * the keychain. A table of cases drives one parameterized test, which writes the values, reads
 * them through reopened settings and counts the decode errors in the log. A second test changes
 * the values of one open settings object and expects the next call to see each change.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "UserStoreFixture.h"
#include "storage/user/CurrentUser.h"

namespace userstoretest {
namespace {

using Json = nlohmann::json;
namespace keys = cofferix::defaultsKeys;

// Only the guid varies, so a test can tell which keychain was picked.
Json keychainJson(const std::string& guid) {
    return {{"guid", guid},
            {"public_key", "cHVi"},
            {"encrypted_private_key", "ZXBr"},
            {"encrypted_recovery_key", "ZXJr"},
            {"dek_info", "XChaCha20-Poly1305-IETF"},
            {"active", true},
            {"updated_at", "2024-03-01T10:20:30+0000"},
            {"version", "1.0.0"}};
}

// In the three inputs nullopt means that the setting is absent, which differs from a text that
// does not decode: an absent value logs nothing. In the expectations nullopt means that the
// rebuilt user lacks that part.
struct CurrentUserCase {
    const char* name;
    std::optional<std::string> user;
    std::optional<std::string> identity;
    std::optional<std::string> keychain;
    bool expectUser;
    std::optional<std::string> expectIdentityId;
    std::optional<std::string> expectKeychainGuid;
    const char* expectLine;  // logged once, or nullptr for no decode line at all
};

void PrintTo(const CurrentUserCase& row, std::ostream* out) {
    *out << row.name;
}

// Must stand above kCases, which copies it: globals of one source file are initialized from top to
// bottom.
const std::string kUser = userJson(7).dump();

// The rows fix these rules: without a decodable user there is no result, whatever else is stored;
// of an array the first element counts, so "a" and "b" give "a"; an empty identity array is a
// decode error; and an identity that does not decode costs the user the valid keychain too, but
// not the user itself.
const CurrentUserCase kCases[] = {
    {"IdentityWithoutUser", std::nullopt, identityJson("a").dump(), std::nullopt, false,
     std::nullopt, std::nullopt, nullptr},
    {"IdentityArrayOfTwo", kUser, Json::array({identityJson("a"), identityJson("b")}).dump(),
     std::nullopt, true, "a", std::nullopt, nullptr},
    {"EmptyIdentityArray", kUser, "[]", std::nullopt, true, std::nullopt, std::nullopt,
     "Error: trying to decode CofferixIdentity"},
    {"BadIdentityWithKeychain", kUser, "{\"identity\":1}", keychainJson("kc").dump(), true,
     std::nullopt, std::nullopt, "Error: trying to decode CofferixIdentity"},
    {"KeychainOnly", kUser, std::nullopt, keychainJson("kc").dump(), true, std::nullopt, "kc",
     nullptr},
    {"KeychainArray", kUser, std::nullopt,
     Json::array({keychainJson("first"), keychainJson("second")}).dump(), true, std::nullopt,
     "first", nullptr},
    {"BadKeychain", kUser, std::nullopt, "[1]", true, std::nullopt, std::nullopt,
     "Error: trying to decode Keychain"},
    {"UserOnly", kUser, std::nullopt, std::nullopt, true, std::nullopt, std::nullopt, nullptr},
    {"UndecodableUser", "{\"id\":\"seven\"}", identityJson("a").dump(), std::nullopt, false,
     std::nullopt, std::nullopt, "Error: trying to decode User"},
};

class CurrentUserTest : public UserStoreTest,
                        public ::testing::WithParamInterface<CurrentUserCase> {};

TEST_P(CurrentUserTest, RebuildsFromTheSettingsFile) {
    const CurrentUserCase& row = GetParam();
    const auto put = [&](cofferix::DefaultsKey<std::optional<QByteArray>> key,
                         const std::optional<std::string>& text) {
        // Absent inputs are set to nullopt explicitly, so the key is cleared and not merely left
        // alone.
        m_settings->set(key, text ? std::optional(bytes(*text)) : std::nullopt);
    };
    put(keys::currentUserData, row.user);
    put(keys::currentUserIdentityData, row.identity);
    put(keys::currentUserKeychainData, row.keychain);

    // Through the file, as the next start reads it.
    const auto user = cofferix::currentUser(*reopenedSettings(), m_log.logger());

    ASSERT_EQ(user.has_value(), row.expectUser);
    if (user) {
        EXPECT_EQ(user->id, 7);
        // Comparing optionals covers both outcomes at once: a missing identity must match nullopt,
        // a present one its id.
        EXPECT_EQ(user->identity ? std::optional(user->identity->id) : std::nullopt,
                  row.expectIdentityId);
        EXPECT_EQ(user->keychain ? std::optional(user->keychain->guid) : std::nullopt,
                  row.expectKeychainGuid);
    }
    // The common prefix is counted first, so a second decode error of another kind would fail the
    // row; the check below then settles which kind it was.
    EXPECT_EQ(logged("Error: trying to decode"), row.expectLine ? 1u : 0u);
    if (row.expectLine) {
        EXPECT_EQ(logged(row.expectLine), 1u);
    }
}

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, CurrentUserTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// No reopening here: the same settings object gives user 7, then 8, then none, which a result
// remembered between calls would not.
TEST_F(UserStoreTest, CurrentUserSeesEachWriteAndSignOut) {
    signIn(7);
    ASSERT_TRUE(cofferix::currentUser(*m_settings, m_log.logger()));
    m_settings->set(keys::currentUserData, bytes(userJson(8)));
    EXPECT_EQ(cofferix::currentUser(*m_settings, m_log.logger())->id, 8);
    signOut();
    EXPECT_FALSE(cofferix::currentUser(*m_settings, m_log.logger()));
}

}  // namespace
}  // namespace userstoretest
