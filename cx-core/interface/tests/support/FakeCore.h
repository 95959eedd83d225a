/*
 * Declares a core facade for tests that is steered through public fields and questioned through
 * calls and lastCall. A test sets the hooks and results, drives the interface on top and then
 * compares the recorded calls with what it passed in. Most operations report status as their
 * error; the list of lockers, the syncs and the pin change have prepared results of their own and
 * ignore it.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cxfacade/CxcoreInterface.h"
#include "cxutils/ProgressListener.h"

namespace interfacetest {

// A facade that records what reaches it and answers with the results a test sets, so the
// interface runs without services. Thread-safe: concurrent calls are recorded in arrival order.
class FakeCore : public cxcore::CxcoreInterface {
public:
    // One call as the facade saw it; arguments by kind, each kind in argument order.
    struct Call {
        // The facade method's name as spelled in this class, such as "lockerSyncLoad". The order
        // of the fields in this struct matters: the operations fill it by position, so a new field
        // belongs at the end.
        std::string operation;
        std::vector<std::string> texts;
        // One inner vector for each list argument: lockerSyncLoad gives two, and an empty list
        // still takes its place.
        std::vector<std::vector<std::string>> lists;
        // Integers, bools as 0 or 1, and enumerators as their numeric values.
        std::vector<std::int64_t> numbers;
        // A single buffer; addIdentity puts the public key and the private key into it one after
        // the other.
        std::vector<std::uint8_t> bytes;
        // Empty both when the argument was absent and when the operation has no such argument, so
        // check operation as well.
        std::optional<std::string> optionalText;
        // Shared ownership: a recorded call keeps its listener alive as long as the fake or a copy
        // of the call exists. A test that expects a listener to be released has to allow for that.
        std::shared_ptr<cxcore::ProgressListener> listener;
    };

    // A snapshot; calls that arrive later do not show up in it.
    std::vector<Call> calls() const;
    // With several threads this is whichever call was recorded last, not necessarily the one the
    // test thread made.
    Call lastCall() const;

    // Runs inside every sync operation with the listener it received.
    std::function<void(const std::shared_ptr<cxcore::ProgressListener>&)> duringSync;
    // Runs at the start of every operation; a test makes it throw.
    std::function<void()> before;

    // What the operations return.
    std::optional<cxcore::ErrorInfo> status;
    // By default an empty list without an error.
    cxcore::LockersList lockers{{}, std::nullopt};
    // Shared by all three sync operations, and by lockerSyncLoad as the base of its larger result.
    // A failed sync is prepared here, not in status.
    cxcore::SyncResult syncResult{{}, true, "etag", false, std::nullopt};
    // Used by setPinState alone, which does not read status.
    cxcore::SetPinStateResult pinResult{{}, {}, std::nullopt};

    std::optional<cxcore::ErrorInfo> createAccountSessionUrls(
        const std::string& token, const std::string& cloudStorageUrl,
        const std::string& vaultsApiUrl, const std::optional<std::string>& caBundle) override;
    std::optional<cxcore::ErrorInfo> createAccountSession(
        const std::string& token, const cxcore::BackendEnvironmentType& cloudStorageEnvType,
        const cxcore::BackendEnvironmentType& vaultsApiEnvType) override;
    std::optional<cxcore::ErrorInfo> addIdentityB64(const std::string& userId,
                                                    const std::string& identityKeyId,
                                                    const std::string& publicKeyB64,
                                                    const std::string& privateKeyB64) override;
    std::optional<cxcore::ErrorInfo> addIdentity(const std::string& userId,
                                                 const std::string& identityKeyId,
                                                 const std::vector<std::uint8_t>& publicKey,
                                                 const cxcore::SecretBytes& privateKey) override;
    std::optional<cxcore::ErrorInfo> addB2BIdentityB64(const cxcore::B2bB64Data& data) override;
    std::optional<cxcore::ErrorInfo> addB2BIdentity(const cxcore::B2bData& data) override;
    std::optional<cxcore::ErrorInfo> updateToken(const std::string& token) override;
    // Just another recorded call: the history, the hooks and the prepared results stay as they
    // are, and later operations still answer.
    std::optional<cxcore::ErrorInfo> destroy() override;

    cxcore::LockersList lockerList() override;
    cxcore::LockerCreateRes lockerCreate(const std::string& lockerName,
                                         const std::int32_t& lockerVersion,
                                         const bool& lockerRemote,
                                         const std::int32_t& cryptoVersion) override;
    cxcore::LockerCreateRes lockerCreateFromProperties(
        const cxcore::LockerProperties& properties) override;
    std::optional<cxcore::ErrorInfo> lockerDelete(const std::string& lockerId) override;
    std::optional<cxcore::ErrorInfo> lockerRename(const std::string& lockerId,
                                                  const std::string& newLockerName) override;

    // This and the next two operations are the ones that run duringSync.
    cxcore::SyncResult lockerSyncNoLoad(
        const std::string& lockerId, const std::string& lockerLocalPath,
        const std::shared_ptr<cxcore::ProgressListener>& listener) override;
    cxcore::SyncResultWithLoad lockerSyncLoad(
        const std::string& lockerId, const std::string& lockerLocalPath,
        const std::shared_ptr<cxcore::ProgressListener>& listener,
        const std::vector<std::string>& onloadList,
        const std::vector<std::string>& offloadList) override;
    cxcore::SyncResult lockerSyncForce(const std::string& lockerId,
                                       const std::string& lockerLocalPath,
                                       const std::shared_ptr<cxcore::ProgressListener>& listener,
                                       const std::vector<std::string>& forceRevertFiles) override;
    cxcore::ForceRevertResult forceRevertFiles(
        const std::string& lockerId, const std::string& lockerLocalPath,
        const std::vector<std::string>& forceRevertFiles) override;
    cxcore::SetPinStateResult setPinState(const std::string& lockerId,
                                          const std::string& lockerLocalPath,
                                          const std::vector<std::string>& nodeIds,
                                          const cxcore::VexoPinState& pinState) override;

    cxcore::TreeMetadataNodeInfoList lockerListFiles(const std::string& lockerId,
                                                     const std::string& localLockerPath,
                                                     const std::string& relativePath,
                                                     const bool& recursive) override;
    cxcore::ThumbnailInfoList getThumbnails(const std::vector<std::string>& nodeIds,
                                            const std::string& localLockerPath) override;
    cxcore::LockerFileInfoList listLocalFiles(const std::string& path,
                                              const std::int32_t& depth) override;
    cxcore::LockerFileInfo getFileInfo(const std::string& path) override;
    cxcore::UserQuotas getUserQuotas() override;
    cxcore::LockerCreateRes lockerMigrateV2ToV3(
        const std::string& lockerId, const std::vector<std::uint8_t>& rsaPrivKeyPem) override;
    cxcore::LockerFileInfoList lockerMigrateV1(
        const std::string& lockerId, const std::vector<std::uint8_t>& rsaPrivKeyPem,
        const std::string& localDestinationPath,
        const std::optional<std::string>& localLockerPath) override;
    cxcore::LockersRemoteResList areLockersRemote(
        const std::vector<std::string>& lockerIds) override;

private:
    // Takes the call by value, so an operation can build it in place from braces and have it moved
    // into the history.
    void record(Call call);
    // The common path of the sync operations; it returns a copy of syncResult, so repeated syncs
    // get the same answer.
    cxcore::SyncResult sync(Call call);

    // Mutable because the const readers lock it too. It guards m_calls and nothing else.
    mutable std::mutex m_mutex;
    // Grows by one with each recorded call and is not cleared, so the counts cover the fake's
    // whole life.
    std::vector<Call> m_calls;
};

}  // namespace interfacetest
