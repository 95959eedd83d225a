#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/CommonError.h"
#include "core/identity/CXCoreIdentitySetupProtocol.h"
#include "dispatch/SerialQueue.h"
#include "identity/keychain/KeychainService.h"
#include "identity/unlock/KeyDerivationQueue.h"
#include "identity/unlock/Unlockable.h"
#include "identity/unlock/UserLockersHandlerProtocol.h"

namespace unlocktest {

// The key store in memory, safe from any thread; saves can be made to fail.
class MemoryKeychain final : public cofferix::KeychainServiceProtocol {
public:
    void saveSecretKey(const CXSecretBytes& key) override;
    std::optional<CXSecretBytes> secretKey() const override;
    rx::Observable<CXSecretBytes> saveSecretKeyObservable(const CXSecretBytes& key) override;
    void removeSecretKey() override;

    void failSaves(bool fail) { m_failSaves = fail; }
    int saves() const { return m_saves; }
    int reads() const { return m_reads; }

private:
    mutable std::mutex m_mutex;
    std::optional<CXSecretBytes> m_key;
    std::atomic<bool> m_failSaves{false};
    std::atomic<int> m_saves{0};
    mutable std::atomic<int> m_reads{0};
};

// Records the keys it is given; answers each set-up at once, or fails it when told.
class RecordingIdentitySetup final : public cofferix::CXCoreIdentitySetupProtocol {
public:
    rx::Observable<rx::Unit> setupIdentities(const CXSecretBytes& secretKey) override;

    void fail(bool fail) { m_fail = fail; }
    std::vector<CXSecretBytes> keys() const;

private:
    mutable std::mutex m_mutex;
    std::vector<CXSecretBytes> m_keys;
    bool m_fail = false;
};

// Answers each unlock with what the case set: a key, an error, or nothing until it is disposed.
class ScriptedUnlock final : public cofferix::Unlockable {
public:
    rx::Observable<CXSecretBytes> unlock(const CXSecretBytes& password,
                                         cofferix::ActionSelectedFrom source) override;

    std::optional<cofferix::CommonError> failure;
    bool answers = true;
    std::vector<std::string> passwords;
    std::vector<cofferix::ActionSelectedFrom> sources;
    // Unanswered unlocks whose subscription was disposed.
    int disposed() const { return *m_disposed; }

private:
    std::shared_ptr<std::atomic<int>> m_disposed = std::make_shared<std::atomic<int>>(0);
};

// Records what the unlock asks of the locker list and lets a test play its reports.
class RecordingLockersHandler final : public cofferix::UserLockersHandlerProtocol {
public:
    void reload(const QString& userId, const CXSecretBytes& key) override;
    void forgetLockers(bool all) override;
    void addLockersStateChangeListener(StateChangeListener listener) override;
    void setOnEmptyLockersListAfterReload(std::function<void()> handler) override;

    void reportState(LockerState state, bool isFirstLocker = true);
    void reportEmptyList();

    std::vector<QString> reloadedUsers;
    std::vector<bool> forgotten;  // the `all` flag of each forget
    std::size_t listeners() const { return m_listeners.size(); }

private:
    std::vector<StateChangeListener> m_listeners;
    std::function<void()> m_onEmpty;
};

// A derivation queue of its own that counts what it is given.
class CountingDerivationQueue final : public cofferix::KeyDerivationQueue {
public:
    void async(dispatch::Task derivation) override {
        ++m_derivations;
        m_queue.async(std::move(derivation));
    }
    int derivations() const { return m_derivations; }
    // Runs what was submitted so far.
    void settle() {
        m_queue.sync([] {});
    }

private:
    std::atomic<int> m_derivations{0};
    dispatch::SerialQueue m_queue{"test.derivation"};
};

}  // namespace unlocktest
