#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "cxinterface/CXCxcoreInterface.h"
#include "shared/TestUser.h"

namespace sharedtest {

inline const std::string kAccountError = coreError(7, 1006, "Account is not initialized");
inline const std::string kIdentityError = coreError(7, 1006, "Identity is not initialized");

inline void expectError(const std::optional<CXErrorInfo>& error, std::int32_t code,
                        const std::string& message) {
    ASSERT_TRUE(error.has_value()) << "expected " << message;
    EXPECT_EQ(error->code, code);
    EXPECT_EQ(error->message, message);
}

// Every test starts and ends without a session: the core is one per process.
class SharedInterface : public testing::Test {
protected:
    void SetUp() override {
        core = CXCxcoreInterface::get();
        ASSERT_NE(core, nullptr);
        core->destroy();
    }
    void TearDown() override {
        if (core) {
            core->destroy();
        }
    }

    void openSession() {
        ASSERT_FALSE(core->createAccountSessionUrls(user.token, Emulator::instance().url,
                                                    Emulator::instance().url)
                         .has_value());
    }
    void signIn() {
        openSession();
        const auto identity =
            core->addIdentityB64(user.identityId, user.identityKeyId, user.publicKeyB64,
                                 CXSecretBytes::fromText(user.privateKeyB64));
        ASSERT_FALSE(identity.has_value()) << identity->message;
    }

    std::shared_ptr<CXCxcoreInterface> core;
    TestUser user = TestUser::make();
};

}  // namespace sharedtest
