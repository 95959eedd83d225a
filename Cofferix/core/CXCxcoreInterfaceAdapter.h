#pragma once

#include <memory>

#include "core/CoreInterfacePort.h"

class CXCxcoreInterface;

namespace cofferix {

// The core library's own interface object behind the port.
class CXCxcoreInterfaceAdapter final : public CoreInterfacePort {
public:
    // Over CXCxcoreInterface::get(); null when the core gives no interface object.
    static std::shared_ptr<CoreInterfacePort> make();

    explicit CXCxcoreInterfaceAdapter(std::shared_ptr<CXCxcoreInterface> core)
        : m_core(std::move(core)) {}

    std::optional<CXErrorInfo> createAccountSessionUrls(
        const std::string& token, const std::string& cloudStorageUrl,
        const std::string& vaultsApiUrl, const std::optional<std::string>& caBundle) override;
    std::optional<CXErrorInfo> addIdentity(const std::string& userId,
                                           const std::string& identityKeyId,
                                           const std::vector<std::uint8_t>& publicKey,
                                           const CXSecretBytes& privateKey) override;
    std::optional<CXErrorInfo> addB2BIdentity(const CXB2bData& data) override;
    std::optional<CXErrorInfo> updateToken(const std::string& token) override;
    std::optional<CXErrorInfo> destroy() override;
    CXLockerCreateRes lockerCreateFromProperties(const CXLockerProperties& properties) override;
    std::optional<CXErrorInfo> lockerDelete(const std::string& lockerId) override;
    std::optional<CXErrorInfo> lockerRename(const std::string& lockerId,
                                            const std::string& newLockerName) override;
    CXUserQuotas getUserQuotas() override;
    CXSyncResult lockerSyncNoLoad(const std::string& lockerId, const std::string& lockerLocalPath,
                                  const std::shared_ptr<CXProgressListener>& listener) override;
    CXSetPinStateResult setPinState(const std::string& lockerId, const std::string& lockerLocalPath,
                                    const std::vector<std::string>& nodeIds,
                                    CXVexoPinState pinState) override;
    CXForceRevertResult forceRevertFiles(const std::string& lockerId,
                                         const std::string& lockerLocalPath,
                                         const std::vector<std::string>& paths) override;
    CXLockerFileInfoList listLocalFiles(const std::string& path, std::int32_t depth) override;
    CXThumbnailInfoList getThumbnails(const std::vector<std::string>& nodeIds,
                                      const std::string& localLockerPath) override;
    CXLockersRemoteResList areLockersRemote(const std::vector<std::string>& lockerIds) override;
    CXLockerFileInfoList lockerMigrateV1(
        const std::string& lockerId, const CXSecretBytes& rsaPrivKeyPem,
        const std::string& localDestinationPath,
        const std::optional<std::string>& localLockerPath) override;
    CXLockerCreateRes lockerMigrateV2ToV3(const std::string& lockerId,
                                          const CXSecretBytes& rsaPrivKeyPem) override;

private:
    const std::shared_ptr<CXCxcoreInterface> m_core;
};

}  // namespace cofferix
