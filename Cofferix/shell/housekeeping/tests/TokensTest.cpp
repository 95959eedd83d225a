#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "api/testing/RecordingDoubles.h"
#include "shell/housekeeping/LaunchHousekeeping.h"
#include "shell/housekeeping/LockerMountRoots.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/keychain/SecretServiceKeychain.h"
#include "storage/settings/PersistentStorage.h"

namespace {

using namespace cofferix;

struct TokensCase {
    const char* name;
    bool token;
    bool renewToken;
    bool storedUser;
    bool expectRemoved;
};

void PrintTo(const TokensCase& row, std::ostream* out) {
    *out << row.name;
}

class UnknownUserTokens : public testing::TestWithParam<TokensCase> {};

const QByteArray kUser =
    R"({"id":7,"email":"user7@example.com","salt":"c2FsdHNhbHRzYWx0c2FsdA==",)"
    R"("created_at":"2024-01-02T03:04:05+0000","updated_at":"2024-01-02T03:04:05+0000",)"
    R"("verified":true})";

TEST_P(UnknownUserTokens, AreRemovedOnlyWithoutAStoredUser) {
    const TokensCase& row = GetParam();
    QTemporaryDir folder;
    apitest::LogCapture log;
    auto settings = std::make_shared<PersistentStorage>(SettingsFile(folder.path(), log.logger()),
                                                        log.logger());
    auto keychain = std::make_shared<SecretServiceKeychain>();
    KeychainStringStore store(keychain, settings, log.logger());
    if (row.token) {
        store.saveString(KeychainValueKey::token, QStringLiteral("secret-token-value"));
    }
    if (row.renewToken) {
        store.saveString(KeychainValueKey::renewToken, QStringLiteral("secret-renew-value"));
    }
    if (row.storedUser) {
        settings->set(defaultsKeys::currentUserData, kUser);
    }

    LaunchHousekeeping({std::make_shared<NoLockerMountRoots>(), settings, store, log.logger()})
        .removeTokensOfUnknownUser();

    EXPECT_EQ(log.count("Removing unknwon user's token and renew token"),
              row.expectRemoved ? 1u : 0u);
    EXPECT_EQ(log.count("secret-"), 0u);
    const auto stays = [&](KeychainValueKey key, bool stored) {
        return keychain->loadText(QStringLiteral("Cofferix"), keychainValueKeyText(key))
                   .has_value() == (stored && !row.expectRemoved);
    };
    EXPECT_TRUE(stays(KeychainValueKey::token, row.token));
    EXPECT_TRUE(stays(KeychainValueKey::renewToken, row.renewToken));
}

INSTANTIATE_TEST_SUITE_P(
    Keyring, UnknownUserTokens,
    testing::Values(TokensCase{"no_tokens", false, false, false, false},
                    TokensCase{"no_tokens_with_a_user", false, false, true, false},
                    TokensCase{"only_a_renew_token_and_no_user", false, true, false, true},
                    TokensCase{"both_and_no_user", true, true, false, true},
                    TokensCase{"a_stored_user_keeps_its_tokens", true, true, true, false}),
    [](const testing::TestParamInfo<TokensCase>& info) { return std::string(info.param.name); });

}  // namespace
