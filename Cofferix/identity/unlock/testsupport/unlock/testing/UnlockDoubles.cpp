/*
 * Test doubles for the unlock flow record what they are given and answer from flags that a test
 * sets. The keychain and the identity set-up guard their stored keys with a mutex, while the
 * scripted unlock and the lockers handler use plain members without a lock. Failures travel
 * through the returned observable, except in the direct keychain save, which throws.
 */
#include "unlock/testing/UnlockDoubles.h"

#include <stdexcept>

#include "common/CommonError.h"

namespace unlocktest {

void MemoryKeychain::saveSecretKey(const CXSecretBytes& key) {
    // Counted before the failure check, so saves() includes attempts that threw. A failed save
    // leaves the earlier key in place.
    ++m_saves;
    if (m_failSaves) {
        throw cofferix::CommonError::keychainNotFound();
    }
    std::lock_guard lock(m_mutex);
    m_key = key;
}

std::optional<CXSecretBytes> MemoryKeychain::secretKey() const {
    ++m_reads;
    std::lock_guard lock(m_mutex);
    return m_key;
}

rx::Observable<CXSecretBytes> MemoryKeychain::saveSecretKeyObservable(const CXSecretBytes& key) {
    // The save runs on subscription, not when this method is called. The key is captured by copy,
    // but the keychain by pointer, so it must outlive the subscription.
    return rx::Observable<CXSecretBytes>::create([this, key](rx::Observer<CXSecretBytes> observer) {
        try {
            saveSecretKey(key);
        } catch (...) {
            observer.onError(std::current_exception());
            return;
        }
        observer.onNext(key);
        observer.onCompleted();
    });
}

void MemoryKeychain::removeSecretKey() {
    std::lock_guard lock(m_mutex);
    m_key.reset();
}

rx::Observable<rx::Unit> RecordingIdentitySetup::setupIdentities(const CXSecretBytes& secretKey) {
    std::lock_guard lock(m_mutex);
    // Recorded before the failure check, so keys() also shows the set-ups that were answered with
    // an error.
    m_keys.push_back(secretKey);
    if (m_fail) {
        return rx::Observable<rx::Unit>::error(
            std::make_exception_ptr(cofferix::CommonError::userNotFound()));
    }
    return rx::Observable<rx::Unit>::just(rx::Unit{});
}

std::vector<CXSecretBytes> RecordingIdentitySetup::keys() const {
    std::lock_guard lock(m_mutex);
    return m_keys;
}

rx::Observable<CXSecretBytes> ScriptedUnlock::unlock(const CXSecretBytes& password,
                                                     cofferix::ActionSelectedFrom source) {
    passwords.emplace_back(password.text());
    sources.push_back(source);
    // A set failure wins over answers == false.
    if (failure) {
        return rx::Observable<CXSecretBytes>::error(std::make_exception_ptr(*failure));
    }
    if (!answers) {
        return rx::Observable<CXSecretBytes>::create(
            [disposed = m_disposed](rx::Observer<CXSecretBytes>) {
                return rx::Disposable([disposed] { ++*disposed; });
            });
    }
    return rx::Observable<CXSecretBytes>::just(CXSecretBytes::fromText("secret key bytes"));
}

void RecordingLockersHandler::reload(const QString& userId, const CXSecretBytes&) {
    reloadedUsers.push_back(userId);
}

void RecordingLockersHandler::forgetLockers(bool all) {
    forgotten.push_back(all);
}

void RecordingLockersHandler::addLockersStateChangeListener(StateChangeListener listener) {
    m_listeners.push_back(std::move(listener));
}

void RecordingLockersHandler::setOnEmptyLockersListAfterReload(std::function<void()> handler) {
    m_onEmpty = std::move(handler);
}

void RecordingLockersHandler::reportState(LockerState state, bool isFirstLocker) {
    // Listeners run synchronously in the order they were added. One that adds another listener
    // from inside its call would invalidate this loop's iterators.
    for (const auto& listener : m_listeners) {
        listener(state, isFirstLocker);
    }
}

void RecordingLockersHandler::reportEmptyList() {
    if (m_onEmpty) {
        m_onEmpty();
    }
}

}  // namespace unlocktest
