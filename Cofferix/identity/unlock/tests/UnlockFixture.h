#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "ShellFakes.h"
#include "api/testing/RecordingDoubles.h"
#include "foundation/DependencySet.h"
#include "identity/unlock/PrivateKeyValidatorService.h"
#include "storage/settings/PersistentStorage.h"
#include "unlock/testing/UnlockDoubles.h"

namespace unlocktest {

// A settings store of the case's own holding a signed-in user, the key store in memory and the
// validator over a set of doubles, its alerts recorded.
class ValidatorFixture : public ::testing::Test {
public:
    static constexpr std::int64_t kUserId = 4711;

    ValidatorFixture();

    void storeUser(std::int64_t id = kUserId);
    void forgetUser();
    // A 64-byte key of one repeated byte.
    static CXSecretBytes keyOf(std::uint8_t fill);

    apitest::LogCapture m_log;
    QTemporaryDir m_folder;
    std::shared_ptr<cofferix::PersistentStorage> m_settings;
    std::shared_ptr<MemoryKeychain> m_keychain = std::make_shared<MemoryKeychain>();
    std::shared_ptr<RecordingIdentitySetup> m_identitySetup =
        std::make_shared<RecordingIdentitySetup>();
    std::shared_ptr<cofferix::testing::RecordingDialogPresenter> m_dialogs =
        std::make_shared<cofferix::testing::RecordingDialogPresenter>();
    cofferix::DependencySet m_set;
    std::shared_ptr<cofferix::PrivateKeyValidatorService> m_validator;
};

}  // namespace unlocktest
