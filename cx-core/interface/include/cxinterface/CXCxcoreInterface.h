#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cxinterface/CXB2bData.h"
#include "cxinterface/CXErrorInfo.h"
#include "cxinterface/CXInterfaceException.h"
#include "cxinterface/CXLockerRecords.h"
#include "cxinterface/CXProgressListener.h"
#include "cxinterface/CXSecretBytes.h"
#include "cxinterface/CXSyncRecords.h"

namespace cxcore {
class CxcoreInterface;
}
namespace bridge {
class ObjectCache;
struct CxcoreInterface;
}  // namespace bridge

// The application's one way into the core library. Every operation runs on the caller's thread
// and returns when the core's work is done (a sync or a migration blocks for the whole run).
// Failures of the core come back as data: an error record in place of no value, or in the
// result's `error` field. Only a failure of the interface itself (memory exhaustion while
// converting) raises CXInterfaceException.
//
// Threads: every operation may be called from any thread, also while others run. The session
// operations (createAccountSession* to destroy) are serialised by the core; every other operation
// works on a copy of the session taken when it starts, so `destroy` and a new session return at
// once while a sync runs, and that sync ends on the session it started with (with an error
// record when its requests fail). Two writers of one locker's journal are refused (704008).
// The object itself holds no state.
class CXCxcoreInterface {
public:
    // The interface object of the process, or null when the core cannot be created. While a
    // caller holds the result, every `get` returns that same object; once all holders released
    // it, the next `get` makes a new one over the same core (and the same open session).
    static std::shared_ptr<CXCxcoreInterface> get();

    ~CXCxcoreInterface();
    CXCxcoreInterface(const CXCxcoreInterface&) = delete;
    CXCxcoreInterface& operator=(const CXCxcoreInterface&) = delete;

    // Session and identity. A second session while one is open changes nothing and succeeds.
    // An environment type of 0 means the services' production hosts, any other value staging.
    std::optional<CXErrorInfo> createAccountSessionUrls(const std::string& token,
                                                        const std::string& cloudStorageUrl,
                                                        const std::string& vaultsApiUrl) const;
    // The session's CA-bundle setting: its transfers trust the CAs of the PEM file `caBundle`
    // in place of the system's store; peer and host are verified all the same. Absent or empty:
    // as above, COFFERIX_CA_BUNDLE as it was when the core was made, else the system's store.
    std::optional<CXErrorInfo> createAccountSessionUrls(
        const std::string& token, const std::string& cloudStorageUrl,
        const std::string& vaultsApiUrl, const std::optional<std::string>& caBundle) const;
    std::optional<CXErrorInfo> createAccountSession(const std::string& token,
                                                    std::int64_t cloudStorageEnvType,
                                                    std::int64_t vaultsApiEnvType) const;
    // The Ed25519 identity of the signed-in user: Base64 texts, or raw keys of 32 and 64 bytes.
    std::optional<CXErrorInfo> addIdentityB64(const std::string& userId,
                                              const std::string& identityKeyId,
                                              const std::string& publicKeyB64,
                                              const CXSecretBytes& privateKeyB64) const;
    std::optional<CXErrorInfo> addIdentity(const std::string& userId,
                                           const std::string& identityKeyId,
                                           const std::vector<std::uint8_t>& publicKey,
                                           const CXSecretBytes& privateKey) const;
    std::optional<CXErrorInfo> addB2BIdentityB64(const CXB2bB64Data& data) const;
    std::optional<CXErrorInfo> addB2BIdentity(const CXB2bData& data) const;
    std::optional<CXErrorInfo> updateToken(const std::string& token) const;
    // Ends the session; always succeeds. A new session may be opened afterwards.
    std::optional<CXErrorInfo> destroy() const;

    // Lockers. Ids are UUID texts.
    CXLockersList lockerList() const;
    CXLockerCreateRes lockerCreate(const std::string& lockerName, std::int32_t lockerVersion,
                                   bool lockerRemote, std::int32_t cryptoVersion) const;
    CXLockerCreateRes lockerCreateFromProperties(const CXLockerProperties& properties) const;
    std::optional<CXErrorInfo> lockerDelete(const std::string& lockerId) const;
    std::optional<CXErrorInfo> lockerRename(const std::string& lockerId,
                                            const std::string& newLockerName) const;

    // Sync of one locker folder. A null listener gets no reports; a listener is kept alive by
    // the core for the whole call and receives its reports on the transferring threads.
    CXSyncResult lockerSyncNoLoad(const std::string& lockerId, const std::string& lockerLocalPath,
                                  const std::shared_ptr<CXProgressListener>& listener) const;
    CXSyncResultWithLoad lockerSyncLoad(const std::string& lockerId,
                                        const std::string& lockerLocalPath,
                                        const std::shared_ptr<CXProgressListener>& listener,
                                        const std::vector<std::string>& onloadList,
                                        const std::vector<std::string>& offloadList) const;
    CXSyncResult lockerSyncForce(const std::string& lockerId, const std::string& lockerLocalPath,
                                 const std::shared_ptr<CXProgressListener>& listener,
                                 const std::vector<std::string>& forceRevertFiles) const;
    CXForceRevertResult forceRevertFiles(const std::string& lockerId,
                                         const std::string& lockerLocalPath,
                                         const std::vector<std::string>& forceRevertFiles) const;
    // A pin state other than unspecified, pinned or unpinned is refused with an error record
    // and reaches no file.
    CXSetPinStateResult setPinState(const std::string& lockerId, const std::string& lockerLocalPath,
                                    const std::vector<std::string>& nodeIds,
                                    CXVexoPinState pinState) const;

    // Files, thumbnails, quotas.
    CXTreeMetadataNodeInfoList lockerListFiles(const std::string& lockerId,
                                               const std::string& localLockerPath,
                                               const std::string& relativePath,
                                               bool recursive) const;
    CXThumbnailInfoList getThumbnails(const std::vector<std::string>& nodeIds,
                                      const std::string& localLockerPath) const;
    // Depth 0 lists the folder's own entries, a negative depth the whole tree.
    CXLockerFileInfoList listLocalFiles(const std::string& path, std::int32_t depth) const;
    CXLockerFileInfo getFileInfo(const std::string& path) const;
    CXUserQuotas getUserQuotas() const;

    // Migrations of older lockers with the user's RSA private key (PEM text). The interface's
    // own copy of the key is wiped when the call returns.
    CXLockerCreateRes lockerMigrateV2ToV3(const std::string& lockerId,
                                          const CXSecretBytes& rsaPrivKeyPem) const;
    // No local locker path: nothing is taken over from a local copy; an empty one is present.
    CXLockerFileInfoList lockerMigrateV1(const std::string& lockerId,
                                         const CXSecretBytes& rsaPrivKeyPem,
                                         const std::string& localDestinationPath,
                                         const std::optional<std::string>& localLockerPath) const;
    CXLockersRemoteResList areLockersRemote(const std::vector<std::string>& lockerIds) const;

private:
    friend struct bridge::CxcoreInterface;
    CXCxcoreInterface(std::shared_ptr<cxcore::CxcoreInterface> core,
                      std::shared_ptr<bridge::ObjectCache> cache);

    std::shared_ptr<cxcore::CxcoreInterface> m_core;
    std::shared_ptr<bridge::ObjectCache> m_cache;
};
