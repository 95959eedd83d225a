#include "core/CXCxcoreInterfaceAdapter.h"

#include "cxinterface/CXCxcoreInterface.h"

namespace cofferix {

std::shared_ptr<CoreInterfacePort> CXCxcoreInterfaceAdapter::make() {
    auto core = CXCxcoreInterface::get();
    if (!core) {
        return nullptr;
    }
    return std::make_shared<CXCxcoreInterfaceAdapter>(std::move(core));
}

std::optional<CXErrorInfo> CXCxcoreInterfaceAdapter::createAccountSessionUrls(
    const std::string& token, const std::string& cloudStorageUrl, const std::string& vaultsApiUrl,
    const std::optional<std::string>& caBundle) {
    return m_core->createAccountSessionUrls(token, cloudStorageUrl, vaultsApiUrl, caBundle);
}

std::optional<CXErrorInfo> CXCxcoreInterfaceAdapter::addIdentity(
    const std::string& userId, const std::string& identityKeyId,
    const std::vector<std::uint8_t>& publicKey, const CXSecretBytes& privateKey) {
    return m_core->addIdentity(userId, identityKeyId, publicKey, privateKey);
}

std::optional<CXErrorInfo> CXCxcoreInterfaceAdapter::addB2BIdentity(const CXB2bData& data) {
    return m_core->addB2BIdentity(data);
}

std::optional<CXErrorInfo> CXCxcoreInterfaceAdapter::updateToken(const std::string& token) {
    return m_core->updateToken(token);
}

std::optional<CXErrorInfo> CXCxcoreInterfaceAdapter::destroy() {
    return m_core->destroy();
}

CXLockerCreateRes CXCxcoreInterfaceAdapter::lockerCreateFromProperties(
    const CXLockerProperties& properties) {
    return m_core->lockerCreateFromProperties(properties);
}

std::optional<CXErrorInfo> CXCxcoreInterfaceAdapter::lockerDelete(const std::string& lockerId) {
    return m_core->lockerDelete(lockerId);
}

std::optional<CXErrorInfo> CXCxcoreInterfaceAdapter::lockerRename(
    const std::string& lockerId, const std::string& newLockerName) {
    return m_core->lockerRename(lockerId, newLockerName);
}

CXUserQuotas CXCxcoreInterfaceAdapter::getUserQuotas() {
    return m_core->getUserQuotas();
}

CXSyncResult CXCxcoreInterfaceAdapter::lockerSyncNoLoad(
    const std::string& lockerId, const std::string& lockerLocalPath,
    const std::shared_ptr<CXProgressListener>& listener) {
    return m_core->lockerSyncNoLoad(lockerId, lockerLocalPath, listener);
}

CXSetPinStateResult CXCxcoreInterfaceAdapter::setPinState(const std::string& lockerId,
                                                          const std::string& lockerLocalPath,
                                                          const std::vector<std::string>& nodeIds,
                                                          CXVexoPinState pinState) {
    return m_core->setPinState(lockerId, lockerLocalPath, nodeIds, pinState);
}

CXForceRevertResult CXCxcoreInterfaceAdapter::forceRevertFiles(
    const std::string& lockerId, const std::string& lockerLocalPath,
    const std::vector<std::string>& paths) {
    return m_core->forceRevertFiles(lockerId, lockerLocalPath, paths);
}

CXLockerFileInfoList CXCxcoreInterfaceAdapter::listLocalFiles(const std::string& path,
                                                              std::int32_t depth) {
    return m_core->listLocalFiles(path, depth);
}

CXThumbnailInfoList CXCxcoreInterfaceAdapter::getThumbnails(const std::vector<std::string>& nodeIds,
                                                            const std::string& localLockerPath) {
    return m_core->getThumbnails(nodeIds, localLockerPath);
}

CXLockersRemoteResList CXCxcoreInterfaceAdapter::areLockersRemote(
    const std::vector<std::string>& lockerIds) {
    return m_core->areLockersRemote(lockerIds);
}

CXLockerFileInfoList CXCxcoreInterfaceAdapter::lockerMigrateV1(
    const std::string& lockerId, const CXSecretBytes& rsaPrivKeyPem,
    const std::string& localDestinationPath, const std::optional<std::string>& localLockerPath) {
    return m_core->lockerMigrateV1(lockerId, rsaPrivKeyPem, localDestinationPath, localLockerPath);
}

CXLockerCreateRes CXCxcoreInterfaceAdapter::lockerMigrateV2ToV3(
    const std::string& lockerId, const CXSecretBytes& rsaPrivKeyPem) {
    return m_core->lockerMigrateV2ToV3(lockerId, rsaPrivKeyPem);
}

}  // namespace cofferix
