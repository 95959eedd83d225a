#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cxrecords/B2bData.h"
#include "cxrecords/BackendEnvironment.h"
#include "cxrecords/ErrorInfo.h"
#include "cxrecords/LockerRecords.h"
#include "cxrecords/SyncRecords.h"

namespace cxcore {

class ProgressListener;

// The core's operations as the interface bridge calls them, in the order of the interface's
// table. Every operation returns its result by value and never throws: a failure is the
// result's error record.
class CxcoreInterface {
public:
    virtual ~CxcoreInterface() = default;

    // Session and identity. `caBundle`, when present and not empty, replaces the settings' CA
    // bundle for the session's clients.
    virtual std::optional<ErrorInfo> createAccountSessionUrls(
        const std::string& token, const std::string& cloudStorageUrl,
        const std::string& vaultsApiUrl, const std::optional<std::string>& caBundle) = 0;
    virtual std::optional<ErrorInfo> createAccountSession(
        const std::string& token, const BackendEnvironmentType& cloudStorageEnvType,
        const BackendEnvironmentType& vaultsApiEnvType) = 0;
    virtual std::optional<ErrorInfo> addIdentityB64(const std::string& userId,
                                                    const std::string& identityKeyId,
                                                    const std::string& publicKeyB64,
                                                    const std::string& privateKeyB64) = 0;
    virtual std::optional<ErrorInfo> addIdentity(const std::string& userId,
                                                 const std::string& identityKeyId,
                                                 const std::vector<std::uint8_t>& publicKey,
                                                 const SecretBytes& privateKey) = 0;
    virtual std::optional<ErrorInfo> addB2BIdentityB64(const B2bB64Data& data) = 0;
    virtual std::optional<ErrorInfo> addB2BIdentity(const B2bData& data) = 0;
    virtual std::optional<ErrorInfo> updateToken(const std::string& token) = 0;
    virtual std::optional<ErrorInfo> destroy() = 0;

    // Lockers.
    virtual LockersList lockerList() = 0;
    virtual LockerCreateRes lockerCreate(const std::string& lockerName,
                                         const std::int32_t& lockerVersion,
                                         const bool& lockerRemote,
                                         const std::int32_t& cryptoVersion) = 0;
    virtual LockerCreateRes lockerCreateFromProperties(const LockerProperties& properties) = 0;
    virtual std::optional<ErrorInfo> lockerDelete(const std::string& lockerId) = 0;
    virtual std::optional<ErrorInfo> lockerRename(const std::string& lockerId,
                                                  const std::string& newLockerName) = 0;

    // Sync, revert and pin state of one locker folder, blocking until done. The syncs need the
    // identity. The revert needs the folder's journal (701009), then the identity and a role of
    // read-only (704006); the pin state needs the journal and a value of 0..2 (701010). While
    // one of the five runs for a locker, the others for that locker fail at once with 704008.
    virtual SyncResult lockerSyncNoLoad(const std::string& lockerId,
                                        const std::string& lockerLocalPath,
                                        const std::shared_ptr<ProgressListener>& listener) = 0;
    virtual SyncResultWithLoad lockerSyncLoad(const std::string& lockerId,
                                              const std::string& lockerLocalPath,
                                              const std::shared_ptr<ProgressListener>& listener,
                                              const std::vector<std::string>& onloadList,
                                              const std::vector<std::string>& offloadList) = 0;
    virtual SyncResult lockerSyncForce(const std::string& lockerId,
                                       const std::string& lockerLocalPath,
                                       const std::shared_ptr<ProgressListener>& listener,
                                       const std::vector<std::string>& forceRevertFiles) = 0;
    virtual ForceRevertResult forceRevertFiles(
        const std::string& lockerId, const std::string& lockerLocalPath,
        const std::vector<std::string>& forceRevertFiles) = 0;
    virtual SetPinStateResult setPinState(const std::string& lockerId,
                                          const std::string& lockerLocalPath,
                                          const std::vector<std::string>& nodeIds,
                                          const VexoPinState& pinState) = 0;

    // Files, thumbnails, quotas and migrations.
    virtual TreeMetadataNodeInfoList lockerListFiles(const std::string& lockerId,
                                                     const std::string& localLockerPath,
                                                     const std::string& relativePath,
                                                     const bool& recursive) = 0;
    virtual ThumbnailInfoList getThumbnails(const std::vector<std::string>& nodeIds,
                                            const std::string& localLockerPath) = 0;
    virtual LockerFileInfoList listLocalFiles(const std::string& path,
                                              const std::int32_t& depth) = 0;
    virtual LockerFileInfo getFileInfo(const std::string& path) = 0;
    virtual UserQuotas getUserQuotas() = 0;
    virtual LockerCreateRes lockerMigrateV2ToV3(const std::string& lockerId,
                                                const std::vector<std::uint8_t>& rsaPrivKeyPem) = 0;
    virtual LockerFileInfoList lockerMigrateV1(
        const std::string& lockerId, const std::vector<std::uint8_t>& rsaPrivKeyPem,
        const std::string& localDestinationPath,
        const std::optional<std::string>& localLockerPath) = 0;
    virtual LockersRemoteResList areLockersRemote(const std::vector<std::string>& lockerIds) = 0;

    // The process-wide facade; empty when it could not be created.
    static std::shared_ptr<CxcoreInterface> get();
};

}  // namespace cxcore
