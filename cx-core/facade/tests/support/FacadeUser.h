#pragma once

#include <memory>
#include <optional>
#include <string>

#include "cxfacade/CxCore.h"
#include "support/VaultsUser.h"

namespace facadetest {

// Both deployments of both services at the emulator, trusting its CA.
cxcore::FacadeSettings emulatorSettings();

// A user of the emulator (identity seeded there) with a facade of its own pointed at the
// emulator; nothing is signed in until the test asks.
class FacadeUser {
public:
    explicit FacadeUser(bool business = false);

    // A session at the emulator; `caBundle` as the session's CA-bundle setting.
    std::optional<cxcore::ErrorInfo> signIn(const std::optional<std::string>& caBundle = {});
    std::optional<cxcore::ErrorInfo> addIdentity();
    // Both, failing the test unless they succeed.
    void signInWithIdentity();

    std::string identityId() const;
    std::string publicKeyB64() const;
    std::string privateKeyB64() const;

    lockerstest::VaultsUser user;
    std::shared_ptr<cxcore::CxCore> core;
};

// The error record's full text for a core error of category 7.
std::string coreError(int type, const std::string& text);

// The two precondition errors.
inline const std::string kAccountError = coreError(1006, "Account is not initialized");
inline const std::string kIdentityError = coreError(1006, "Identity is not initialized");

// The id of a locker just created, failing the test (and empty) when the creation failed.
std::string createdId(const cxcore::LockerCreateRes& created);

// The result failed with this code and full text.
void expectError(const std::optional<cxcore::ErrorInfo>& error, std::int32_t code,
                 const std::string& message);

}  // namespace facadetest
