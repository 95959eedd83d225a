/*
 * Prepares locker tests in which the made lockers report their changes to shared change services.
 * Set-up stores those services and a hook that gives them to each new locker; makeWatchingHandler
 * then builds the handler, attaches it and unlocks, and present mounts a locker through it. The
 * stored default locker is removed before and after a test, since the keychain outlives the
 * fixture object.
 */
#include "lockers/tests/changes/ChangesHarness.h"

#include "dispatch/testing/MainLoop.h"
#include "lockers/testing/Uuids.h"
#include "storage/keychain/SecretServiceKeychain.h"

namespace lockerstest {

using namespace cofferix;

void LockerChangesTest::SetUp() {
    LockerListTest::SetUp();
    // Without a scratch folder `keychain` stays null, which is why TearDown checks it.
    if (scratch.empty()) {
        return;
    }
    keychain = std::make_shared<KeychainStringStore>(std::make_shared<SecretServiceKeychain>(),
                                                     settings, log.logger());
    try {
        keychain->remove(KeychainValueKey::defaultLockerURL);
    } catch (...) {
    }
    changes = std::make_shared<LockerChangeServices>(LockerChangeServices::Collaborators{
        inactivity, nullptr, syncs, [k = keychain] { return k->defaultLockerURL(); },
        [k = keychain](const QString& url) {
            k->saveString(KeychainValueKey::defaultLockerURL, url);
        },
        [k = keychain] { k->remove(KeychainValueKey::defaultLockerURL); }});
    adjust = [this](UserLockersHandler::Collaborators& c) {
        c.makeLocker = [this](const QUrl& url, const std::optional<QString>& uuid,
                              LockerType type) {
            // A copy, so the base fixture's own collaborators stay without change services.
            LockerCollaborators watching = lockerCollaborators;
            watching.changes = changes;
            return Locker::create(url, uuid, type, watching);
        };
        c.defaultLockerURL = [k = keychain] { return k->defaultLockerURL(); };
    };
}

void LockerChangesTest::TearDown() {
    if (keychain) {
        try {
            keychain->remove(KeychainValueKey::defaultLockerURL);
        } catch (...) {
        }
    }
    LockerListTest::TearDown();
}

void LockerChangesTest::makeWatchingHandler() {
    makeHandler();
    // Attached before unlocking and reloading, so the services already know the handler when
    // lockers appear.
    changes->attach(handler);
    gate->unlock(key);
    reload();
}

void LockerChangesTest::presentTaxes() {
    folder = makeLockerFolder(QStringLiteral("Taxes.locker"), kUuidA);
    makeWatchingHandler();
    locker = present(folder, kUuidA, LockerType::local);
}

LockerChangesTest::LockerPtr LockerChangesTest::present(const QUrl& folder, const QString& uuid,
                                                        LockerType type) {
    handler->mountLockerAndMarkItAsPresented(folder, uuid, type, 3);
    const LockerPtr locker = handler->currentlyPresentedLocker();
    // Callers must check for null: it means no locker was presented or mounting did not finish.
    if (!locker || !waitFor(locker, LockerState::mounted)) {
        return nullptr;
    }
    dispatch::testing::drainMainQueue();
    return locker;
}

}  // namespace lockerstest
