#pragma once

#include <functional>
#include <memory>

namespace cofferix {

class DependencySet;
class PersistentStorage;
class PrivateKeyValidatorServiceProtocol;

// Puts the sign-in service and the sign-out service (also as LogoutServicePort) into the set. Needs
// the API client, the core client and the dialog presenter registered before; the account
// state, the folder items, the option item and the settings repository are used when there.
// `anyLockerSyncing` lets the sign-out ask first while a locker syncs.
void registerSignInServices(DependencySet& set, std::function<bool()> anyLockerSyncing,
                            std::function<void()> enableReconcilerAnalytics = {});

// The sign-out's forgetting of the unlocked key: the validator's cached data, then its waiting
// requests, dropped unanswered. Without a validator the per-user stores go directly.
std::function<void()> forgetPrivateData(
    std::shared_ptr<PrivateKeyValidatorServiceProtocol> validator,
    std::shared_ptr<PersistentStorage> settings);

}  // namespace cofferix
