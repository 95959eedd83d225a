#include "support/FacadeUser.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/Emulator.h"

namespace facadetest {

cxcore::FacadeSettings emulatorSettings() {
    const auto& emulator = cxtest::Emulator::instance();
    return cxcore::FacadeSettings{emulator.url(), emulator.url(), emulator.url(), emulator.url(),
                                  emulator.settings()};
}

FacadeUser::FacadeUser(bool business)
    : user(business), core(std::make_shared<cxcore::CxCore>(emulatorSettings())) {}

std::optional<cxcore::ErrorInfo> FacadeUser::signIn(const std::optional<std::string>& caBundle) {
    const auto& url = cxtest::Emulator::instance().url();
    return core->createAccountSessionUrls(user.token, url, url, caBundle);
}

std::optional<cxcore::ErrorInfo> FacadeUser::addIdentity() {
    return core->addIdentityB64(identityId(), user.keyId, publicKeyB64(), privateKeyB64());
}

void FacadeUser::signInWithIdentity() {
    const auto session = signIn();
    ASSERT_FALSE(session.has_value()) << session->message;
    const auto identity = addIdentity();
    ASSERT_FALSE(identity.has_value()) << identity->message;
}

std::string FacadeUser::identityId() const {
    return user.account->getIdentityData().identity_id;
}

std::string FacadeUser::publicKeyB64() const {
    return vaultstest::toB64(user.keys.publicKey);
}

std::string FacadeUser::privateKeyB64() const {
    return vaultstest::toB64(user.keys.secretKey);
}

std::string coreError(int type, const std::string& text) {
    return fmt::format("Error 07-{:05}: {}", type, text);
}

std::string createdId(const cxcore::LockerCreateRes& created) {
    EXPECT_FALSE(created.error.has_value()) << created.error->message;
    return created.locker ? created.locker->properties.itemId : std::string();
}

void expectError(const std::optional<cxcore::ErrorInfo>& error, std::int32_t code,
                 const std::string& message) {
    ASSERT_TRUE(error.has_value()) << "succeeded";
    EXPECT_EQ(error->code, code);
    EXPECT_EQ(error->message, message);
}

}  // namespace facadetest
