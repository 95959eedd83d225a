#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cxinterface/CXB2bData.h"
#include "cxinterface/CXErrorInfo.h"
#include "cxinterface/CXLockerRecords.h"
#include "cxinterface/CXProgressListener.h"
#include "cxinterface/CXSecretBytes.h"
#include "cxinterface/CXSyncRecords.h"

namespace cofferix {

// The interface operations the core client calls, as the core library offers them: each blocks
// its thread until the core returns and reports failures as error records. The real one is
// CXCxcoreInterfaceAdapter; tests put a fake core in its place. Safe from any thread.
class CoreInterfacePort {
public:
    virtual ~CoreInterfacePort() = default;

    // `caBundle`: the session's CA-bundle setting, absent for the core's own.
    virtual std::optional<CXErrorInfo> createAccountSessionUrls(
        const std::string& token, const std::string& cloudStorageUrl,
        const std::string& vaultsApiUrl, const std::optional<std::string>& caBundle) = 0;
    virtual std::optional<CXErrorInfo> addIdentity(const std::string& userId,
                                                   const std::string& identityKeyId,
                                                   const std::vector<std::uint8_t>& publicKey,
                                                   const CXSecretBytes& privateKey) = 0;
    virtual std::optional<CXErrorInfo> addB2BIdentity(const CXB2bData& data) = 0;
    virtual std::optional<CXErrorInfo> updateToken(const std::string& token) = 0;
    virtual std::optional<CXErrorInfo> destroy() = 0;

    virtual CXLockerCreateRes lockerCreateFromProperties(const CXLockerProperties& properties) = 0;
    virtual std::optional<CXErrorInfo> lockerDelete(const std::string& lockerId) = 0;
    virtual std::optional<CXErrorInfo> lockerRename(const std::string& lockerId,
                                                    const std::string& newLockerName) = 0;
    virtual CXUserQuotas getUserQuotas() = 0;

    virtual CXSyncResult lockerSyncNoLoad(const std::string& lockerId,
                                          const std::string& lockerLocalPath,
                                          const std::shared_ptr<CXProgressListener>& listener) = 0;
    virtual CXSetPinStateResult setPinState(const std::string& lockerId,
                                            const std::string& lockerLocalPath,
                                            const std::vector<std::string>& nodeIds,
                                            CXVexoPinState pinState) = 0;
    virtual CXForceRevertResult forceRevertFiles(const std::string& lockerId,
                                                 const std::string& lockerLocalPath,
                                                 const std::vector<std::string>& paths) = 0;
    virtual CXLockerFileInfoList listLocalFiles(const std::string& path, std::int32_t depth) = 0;
    virtual CXThumbnailInfoList getThumbnails(const std::vector<std::string>& nodeIds,
                                              const std::string& localLockerPath) = 0;
    virtual CXLockersRemoteResList areLockersRemote(const std::vector<std::string>& lockerIds) = 0;

    virtual CXLockerFileInfoList lockerMigrateV1(
        const std::string& lockerId, const CXSecretBytes& rsaPrivKeyPem,
        const std::string& localDestinationPath,
        const std::optional<std::string>& localLockerPath) = 0;
    virtual CXLockerCreateRes lockerMigrateV2ToV3(const std::string& lockerId,
                                                  const CXSecretBytes& rsaPrivKeyPem) = 0;
};

}  // namespace cofferix
