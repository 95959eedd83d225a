/*
 * Wraps another core interface object and passes each operation on to it unchanged, adding one to
 * a count kept under the operation's name once the call has returned. The overrides all go through
 * one private template, which does the forwarding and the counting. Calls may come from the core
 * queue while a test thread reads the counts, so the map is guarded by a mutex, and a condition
 * variable wakes a test that waits for a number of calls.
 */
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

#include "core/CoreInterfacePort.h"

namespace coretest {

// The real interface object, with each finished call counted, so a test can wait for calls the
// core queue makes without running the main loop.
class CountingCore final : public cofferix::CoreInterfacePort {
public:
    // Shares ownership of the wrapped object, which therefore lives at least as long as this
    // wrapper.
    explicit CountingCore(std::shared_ptr<cofferix::CoreInterfacePort> core)
        : m_core(std::move(core)) {}

    // Blocks (main loop not running) until `operation` has returned `count` times.
    [[nodiscard]] bool waitForCalls(const std::string& operation, int count);
    // An operation that has not finished yet, or a name that no override uses, gives 0.
    int calls(const std::string& operation) const;

    std::optional<CXErrorInfo> createAccountSessionUrls(
        const std::string& token, const std::string& cloudStorageUrl,
        const std::string& vaultsApiUrl, const std::optional<std::string>& caBundle) override {
        // The string is the key that tests pass to `calls` and `waitForCalls`, so it has to match
        // the method name exactly; a typo would show up as a count of 0.
        return counted("createAccountSessionUrls", [&] {
            return m_core->createAccountSessionUrls(token, cloudStorageUrl, vaultsApiUrl, caBundle);
        });
    }
    std::optional<CXErrorInfo> addIdentity(const std::string& userId,
                                           const std::string& identityKeyId,
                                           const std::vector<std::uint8_t>& publicKey,
                                           const CXSecretBytes& privateKey) override {
        // The key material is only forwarded; nothing but the operation name is kept here.
        return counted("addIdentity", [&] {
            return m_core->addIdentity(userId, identityKeyId, publicKey, privateKey);
        });
    }
    std::optional<CXErrorInfo> addB2BIdentity(const CXB2bData& data) override {
        // Capturing the parameters by reference works because `counted` runs the lambda before it
        // returns and does not store it.
        return counted("addB2BIdentity", [&] { return m_core->addB2BIdentity(data); });
    }
    std::optional<CXErrorInfo> updateToken(const std::string& token) override {
        return counted("updateToken", [&] { return m_core->updateToken(token); });
    }
    std::optional<CXErrorInfo> destroy() override {
        // Ending the session leaves the counts as they are, so they run over the whole life of the
        // wrapper and not per session.
        return counted("destroy", [&] { return m_core->destroy(); });
    }
    CXLockerCreateRes lockerCreateFromProperties(const CXLockerProperties& properties) override {
        return counted("lockerCreateFromProperties",
                       [&] { return m_core->lockerCreateFromProperties(properties); });
    }
    std::optional<CXErrorInfo> lockerDelete(const std::string& lockerId) override {
        return counted("lockerDelete", [&] { return m_core->lockerDelete(lockerId); });
    }
    std::optional<CXErrorInfo> lockerRename(const std::string& lockerId,
                                            const std::string& newLockerName) override {
        return counted("lockerRename",
                       [&] { return m_core->lockerRename(lockerId, newLockerName); });
    }
    CXUserQuotas getUserQuotas() override {
        // A result that carries an error is counted like any other. A refused call followed by its
        // repeat therefore gives 2.
        return counted("getUserQuotas", [&] { return m_core->getUserQuotas(); });
    }
    CXSyncResult lockerSyncNoLoad(const std::string& lockerId, const std::string& lockerLocalPath,
                                  const std::shared_ptr<CXProgressListener>& listener) override {
        // Progress reported to the listener during the sync arrives before the count goes up,
        // since counting waits for the call to return.
        return counted("lockerSyncNoLoad", [&] {
            return m_core->lockerSyncNoLoad(lockerId, lockerLocalPath, listener);
        });
    }
    CXSetPinStateResult setPinState(const std::string& lockerId, const std::string& lockerLocalPath,
                                    const std::vector<std::string>& nodeIds,
                                    CXVexoPinState pinState) override {
        return counted("setPinState", [&] {
            return m_core->setPinState(lockerId, lockerLocalPath, nodeIds, pinState);
        });
    }
    CXForceRevertResult forceRevertFiles(const std::string& lockerId,
                                         const std::string& lockerLocalPath,
                                         const std::vector<std::string>& paths) override {
        return counted("forceRevertFiles",
                       [&] { return m_core->forceRevertFiles(lockerId, lockerLocalPath, paths); });
    }
    CXLockerFileInfoList listLocalFiles(const std::string& path, std::int32_t depth) override {
        return counted("listLocalFiles", [&] { return m_core->listLocalFiles(path, depth); });
    }
    CXThumbnailInfoList getThumbnails(const std::vector<std::string>& nodeIds,
                                      const std::string& localLockerPath) override {
        return counted("getThumbnails",
                       [&] { return m_core->getThumbnails(nodeIds, localLockerPath); });
    }
    CXLockersRemoteResList areLockersRemote(const std::vector<std::string>& lockerIds) override {
        return counted("areLockersRemote", [&] { return m_core->areLockersRemote(lockerIds); });
    }
    CXLockerFileInfoList lockerMigrateV1(
        const std::string& lockerId, const CXSecretBytes& rsaPrivKeyPem,
        const std::string& localDestinationPath,
        const std::optional<std::string>& localLockerPath) override {
        return counted("lockerMigrateV1", [&] {
            return m_core->lockerMigrateV1(lockerId, rsaPrivKeyPem, localDestinationPath,
                                           localLockerPath);
        });
    }
    CXLockerCreateRes lockerMigrateV2ToV3(const std::string& lockerId,
                                          const CXSecretBytes& rsaPrivKeyPem) override {
        return counted("lockerMigrateV2ToV3",
                       [&] { return m_core->lockerMigrateV2ToV3(lockerId, rsaPrivKeyPem); });
    }

private:
    // Works for any return type, from an optional error to a full result record, because the type
    // is taken from the lambda itself.
    template <class F>
    std::invoke_result_t<F&> counted(const std::string& operation, F call) {
        // Runs without the lock, so a long call such as a sync does not block other operations or
        // a test reading counts. Counting afterwards means that a waiter woken by the count knows
        // the call has already returned; a call that throws is not counted.
        auto result = call();
        {
            std::lock_guard lock(m_mutex);
            ++m_calls[operation];
        }
        // Notified after the lock is released, so a woken waiter can take the mutex straight away.
        // All waiters are woken because each may be waiting for a different operation or count.
        m_changed.notify_all();
        return result;
    }

    const std::shared_ptr<cofferix::CoreInterfacePort> m_core;
    // Mutable so that the const `calls` can lock it. It guards `m_calls` only, not the wrapped
    // core.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    // Entries appear on the first finished call or the first wait for a name, and start at 0.
    std::map<std::string, int> m_calls;
};

}  // namespace coretest
