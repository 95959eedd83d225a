#include <gtest/gtest.h>

#include <vector>

#include "VexoLogger/Logger.h"
#include "cxinterface/CXSecretBytes.h"
#include "identity/keychain/KeychainService.h"
#include "shell/MainViewModel.h"
#include "shell/NothingStoredAccountState.h"
#include "shell/inactivity/SignedIn.h"
#include "shell/tray/TrayBarApp.h"
#include "state/StoredRecords.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"

namespace {

using namespace cofferix;

// The popover over the real stores, on a keyring of its own: signed in is a session token and a
// stored user, unlocked is the secret key in the keychain.
TEST(TraySignIn, IsATokenAndAStoredUserAndUnlockedIsTheKeychainsKey) {
    const auto settings = PersistentStorage::shared();
    KeychainStringStore& strings = KeychainStringStore::shared();
    const auto keys = KeychainService::create(vexo::appLogger());
    MainViewModel mainViewModel({std::make_shared<NothingStoredAccountState>()});
    TrayBarAppEnvironment environment;
    environment.signedIn = storedSignIn(strings, settings);
    environment.hasSecretKey = [keys] { return keys->secretKey().has_value(); };
    TrayBarApp app(mainViewModel, environment);

    struct Case {
        bool token;
        bool user;
        bool key;
        std::size_t rows;
    };
    // The key is never removed, so the cases that hold it come last.
    const Case cases[] = {{false, false, false, 4}, {true, false, false, 4},
                          {false, true, false, 4},  {true, true, false, 7},
                          {true, true, true, 6},    {false, true, true, 4}};
    for (const Case& c : cases) {
        if (c.token) {
            strings.saveString(KeychainValueKey::token, QStringLiteral("session-token"));
        } else {
            strings.remove(KeychainValueKey::token);
        }
        settings->set(defaultsKeys::currentUserData,
                      c.user ? std::optional(accounttest::bytes(accounttest::userJson(7, true)))
                             : std::nullopt);
        if (c.key) {
            keys->saveSecretKey(CXSecretBytes(std::vector<std::uint8_t>(64, 0x2a)));
        }
        app.popoverController().update(TrayState::sync(TraySyncState::upToDate()));
        EXPECT_EQ(app.popoverController().items().size(), c.rows)
            << "token " << c.token << ", user " << c.user << ", key " << c.key;
    }
}

}  // namespace
