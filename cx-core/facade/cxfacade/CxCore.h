#pragma once

#include <memory>
#include <mutex>
#include <string_view>

#include "cxexception/CxCoreException.h"
#include "cxfacade/CxcoreInterface.h"
#include "cxfacade/FacadeSettings.h"
#include "cxfacade/LockerSyncGuard.h"
#include "cxfacade/Singleton.h"

namespace cxcs {
class CloudStorageApi;
}

namespace cxcore {

class Account;
namespace vaults_v2 {
class VaultsApi;
}

// The one object behind the core's interface. It owns the signed-in session (the account and
// the cloud-storage and vaults clients, always all three or none) and whether the identity has
// been given. Operations take copies of the session under the session mutex at their start, so
// an operation in progress keeps what it started with even when `destroy` runs meanwhile.
class CxCore : public CxcoreInterface, public cxutil::Singleton<CxCore> {
public:
    // Logs the version line. The process-wide object is made by `instance`; tests make their
    // own with the services they point it at.
    explicit CxCore(FacadeSettings settings = FacadeSettings::defaults());
    ~CxCore() override;

    // The process-wide facade, made at the first call; empty when its creation failed.
    static std::shared_ptr<CxCore> instance();

    std::optional<ErrorInfo> createAccountSessionUrls(
        const std::string& token, const std::string& cloudStorageUrl,
        const std::string& vaultsApiUrl, const std::optional<std::string>& caBundle) override;
    std::optional<ErrorInfo> createAccountSession(
        const std::string& token, const BackendEnvironmentType& cloudStorageEnvType,
        const BackendEnvironmentType& vaultsApiEnvType) override;
    std::optional<ErrorInfo> addIdentityB64(const std::string& userId,
                                            const std::string& identityKeyId,
                                            const std::string& publicKeyB64,
                                            const std::string& privateKeyB64) override;
    std::optional<ErrorInfo> addIdentity(const std::string& userId,
                                         const std::string& identityKeyId,
                                         const std::vector<std::uint8_t>& publicKey,
                                         const SecretBytes& privateKey) override;
    std::optional<ErrorInfo> addB2BIdentityB64(const B2bB64Data& data) override;
    std::optional<ErrorInfo> addB2BIdentity(const B2bData& data) override;
    std::optional<ErrorInfo> updateToken(const std::string& token) override;
    std::optional<ErrorInfo> destroy() override;

    LockersList lockerList() override;
    LockerCreateRes lockerCreate(const std::string& lockerName, const std::int32_t& lockerVersion,
                                 const bool& lockerRemote,
                                 const std::int32_t& cryptoVersion) override;
    LockerCreateRes lockerCreateFromProperties(const LockerProperties& properties) override;
    std::optional<ErrorInfo> lockerDelete(const std::string& lockerId) override;
    std::optional<ErrorInfo> lockerRename(const std::string& lockerId,
                                          const std::string& newLockerName) override;

    SyncResult lockerSyncNoLoad(const std::string& lockerId, const std::string& lockerLocalPath,
                                const std::shared_ptr<ProgressListener>& listener) override;
    SyncResultWithLoad lockerSyncLoad(const std::string& lockerId,
                                      const std::string& lockerLocalPath,
                                      const std::shared_ptr<ProgressListener>& listener,
                                      const std::vector<std::string>& onloadList,
                                      const std::vector<std::string>& offloadList) override;
    SyncResult lockerSyncForce(const std::string& lockerId, const std::string& lockerLocalPath,
                               const std::shared_ptr<ProgressListener>& listener,
                               const std::vector<std::string>& forceRevertFiles) override;
    ForceRevertResult forceRevertFiles(const std::string& lockerId,
                                       const std::string& lockerLocalPath,
                                       const std::vector<std::string>& forceRevertFiles) override;
    SetPinStateResult setPinState(const std::string& lockerId, const std::string& lockerLocalPath,
                                  const std::vector<std::string>& nodeIds,
                                  const VexoPinState& pinState) override;

    TreeMetadataNodeInfoList lockerListFiles(const std::string& lockerId,
                                             const std::string& localLockerPath,
                                             const std::string& relativePath,
                                             const bool& recursive) override;
    ThumbnailInfoList getThumbnails(const std::vector<std::string>& nodeIds,
                                    const std::string& localLockerPath) override;
    LockerFileInfoList listLocalFiles(const std::string& path, const std::int32_t& depth) override;
    LockerFileInfo getFileInfo(const std::string& path) override;
    UserQuotas getUserQuotas() override;
    LockerCreateRes lockerMigrateV2ToV3(const std::string& lockerId,
                                        const std::vector<std::uint8_t>& rsaPrivKeyPem) override;
    LockerFileInfoList lockerMigrateV1(const std::string& lockerId,
                                       const std::vector<std::uint8_t>& rsaPrivKeyPem,
                                       const std::string& localDestinationPath,
                                       const std::optional<std::string>& localLockerPath) override;
    LockersRemoteResList areLockersRemote(const std::vector<std::string>& lockerIds) override;

private:
    // The session members as one operation uses them.
    struct Session {
        bool identityInitialized = false;
        std::shared_ptr<Account> account;
        std::shared_ptr<cxcs::CloudStorageApi> cloudStorageApi;
        std::shared_ptr<vaults_v2::VaultsApi> vaultsApi;
    };

    // A copy taken under the session mutex; `members` is for callers that hold it.
    Session session() const;
    Session members() const;
    // Both throw the "{} is not initialized" error (1006): "Account" without a session,
    // "Identity" (the second) with a session but no identity.
    static void checkAccountSessionInitialized(const Session& session);
    static void checkIdentityInitialized(const Session& session);
    static CxCoreException getNotInitializedException(std::string_view what);

    // Checks the identity, parses the id and folder, holds the locker against a second writer
    // and builds a fresh sync context for `run(cloudStorage, context)`; what any step throws
    // becomes the returned record.
    template <typename Run>
    std::optional<ErrorInfo> withSyncContext(const std::string& lockerId,
                                             const std::string& lockerLocalPath, Run&& run);

    const FacadeSettings m_settings;
    bool m_identityInitialized = false;
    std::shared_ptr<Account> m_account;
    std::shared_ptr<cxcs::CloudStorageApi> m_cloudStorageApi;
    std::shared_ptr<vaults_v2::VaultsApi> m_vaultsApi;
    mutable std::mutex m_sessionMutex;
    // The syncs, reverts and pin-state changes under way, one per locker.
    LockerSyncGuard m_syncGuard;
};

}  // namespace cxcore
