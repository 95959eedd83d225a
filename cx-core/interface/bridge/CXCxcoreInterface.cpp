// The interface's operations: convert the arguments in their order, call the facade on the
// caller's thread, convert the result; any exception of those steps leaves as
// CXInterfaceException.
#include "cxinterface/CXCxcoreInterface.h"

#include <fmt/format.h>

#include <limits>

#include "cxbridge/B2bDataBridge.h"
#include "cxbridge/Convert.h"
#include "cxbridge/ErrorInfoBridge.h"
#include "cxbridge/ExceptionTranslation.h"
#include "cxbridge/LockerRecordsBridge.h"
#include "cxbridge/ProgressListenerBridge.h"
#include "cxbridge/SecretVector.h"
#include "cxbridge/SyncRecordsBridge.h"
#include "cxexception/CxCoreException.h"
#include "cxfacade/CxcoreInterface.h"
#include "cxutils/HandleException.h"

using bridge::convert;
using bridge::translateExceptions;

namespace {

// The core counts every value but production as staging; a value beyond 32 bits must not lose
// its high bits and turn into production.
cxcore::BackendEnvironmentType environment(std::int64_t value) {
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return cxcore::BackendEnvironmentType::staging;
    }
    return static_cast<cxcore::BackendEnvironmentType>(static_cast<std::int32_t>(value));
}

bool isPinState(CXVexoPinState state) {
    return state == CXVexoPinState::unspecified || state == CXVexoPinState::pinned ||
           state == CXVexoPinState::unpinned;
}

// The facade's own error for a pin state outside the enumeration.
CXErrorInfo invalidPinState(CXVexoPinState state) {
    const cxcore::CxCoreException error(
        cxcore::CxCoreException::InvalidInputValue,
        fmt::format("Invalid format of pin state input. Reason: {} is not 0, 1 or 2",
                    static_cast<std::int64_t>(state)));
    return convert(cxcore::utils::handleException(error));
}

}  // namespace

std::optional<CXErrorInfo> CXCxcoreInterface::createAccountSessionUrls(
    const std::string& token, const std::string& cloudStorageUrl,
    const std::string& vaultsApiUrl) const {
    return createAccountSessionUrls(token, cloudStorageUrl, vaultsApiUrl, std::nullopt);
}

std::optional<CXErrorInfo> CXCxcoreInterface::createAccountSessionUrls(
    const std::string& token, const std::string& cloudStorageUrl, const std::string& vaultsApiUrl,
    const std::optional<std::string>& caBundle) const {
    return translateExceptions([&] {
        const auto coreToken = convert(token);
        const auto coreCloudStorageUrl = convert(cloudStorageUrl);
        const auto coreVaultsApiUrl = convert(vaultsApiUrl);
        const auto coreCaBundle = convert(caBundle);
        return convert(m_core->createAccountSessionUrls(coreToken, coreCloudStorageUrl,
                                                        coreVaultsApiUrl, coreCaBundle));
    });
}

std::optional<CXErrorInfo> CXCxcoreInterface::createAccountSession(
    const std::string& token, std::int64_t cloudStorageEnvType,
    std::int64_t vaultsApiEnvType) const {
    return translateExceptions([&] {
        const auto coreToken = convert(token);
        const auto cloudStorage = environment(cloudStorageEnvType);
        const auto vaults = environment(vaultsApiEnvType);
        return convert(m_core->createAccountSession(coreToken, cloudStorage, vaults));
    });
}

std::optional<CXErrorInfo> CXCxcoreInterface::addIdentityB64(
    const std::string& userId, const std::string& identityKeyId, const std::string& publicKeyB64,
    const CXSecretBytes& privateKeyB64) const {
    return translateExceptions([&] {
        const auto coreUserId = convert(userId);
        const auto coreKeyId = convert(identityKeyId);
        const auto corePublicKey = convert(publicKeyB64);
        const bridge::SecretText corePrivateKey(privateKeyB64);
        return convert(
            m_core->addIdentityB64(coreUserId, coreKeyId, corePublicKey, corePrivateKey.text()));
    });
}

std::optional<CXErrorInfo> CXCxcoreInterface::addIdentity(
    const std::string& userId, const std::string& identityKeyId,
    const std::vector<std::uint8_t>& publicKey, const CXSecretBytes& privateKey) const {
    return translateExceptions([&] {
        const auto coreUserId = convert(userId);
        const auto coreKeyId = convert(identityKeyId);
        const auto corePublicKey = convert(publicKey);
        const auto corePrivateKey = convert(privateKey);
        return convert(m_core->addIdentity(coreUserId, coreKeyId, corePublicKey, corePrivateKey));
    });
}

std::optional<CXErrorInfo> CXCxcoreInterface::addB2BIdentityB64(const CXB2bB64Data& data) const {
    return translateExceptions([&] { return convert(m_core->addB2BIdentityB64(convert(data))); });
}

std::optional<CXErrorInfo> CXCxcoreInterface::addB2BIdentity(const CXB2bData& data) const {
    return translateExceptions([&] { return convert(m_core->addB2BIdentity(convert(data))); });
}

std::optional<CXErrorInfo> CXCxcoreInterface::updateToken(const std::string& token) const {
    return translateExceptions([&] { return convert(m_core->updateToken(convert(token))); });
}

std::optional<CXErrorInfo> CXCxcoreInterface::destroy() const {
    return translateExceptions([&] { return convert(m_core->destroy()); });
}

CXLockersList CXCxcoreInterface::lockerList() const {
    return translateExceptions([&] { return convert(m_core->lockerList()); });
}

CXLockerCreateRes CXCxcoreInterface::lockerCreate(const std::string& lockerName,
                                                  std::int32_t lockerVersion, bool lockerRemote,
                                                  std::int32_t cryptoVersion) const {
    return translateExceptions([&] {
        const auto name = convert(lockerName);
        const auto version = convert(lockerVersion);
        const auto remote = convert(lockerRemote);
        const auto crypto = convert(cryptoVersion);
        return convert(m_core->lockerCreate(name, version, remote, crypto));
    });
}

CXLockerCreateRes CXCxcoreInterface::lockerCreateFromProperties(
    const CXLockerProperties& properties) const {
    return translateExceptions(
        [&] { return convert(m_core->lockerCreateFromProperties(convert(properties))); });
}

std::optional<CXErrorInfo> CXCxcoreInterface::lockerDelete(const std::string& lockerId) const {
    return translateExceptions([&] { return convert(m_core->lockerDelete(convert(lockerId))); });
}

std::optional<CXErrorInfo> CXCxcoreInterface::lockerRename(const std::string& lockerId,
                                                           const std::string& newLockerName) const {
    return translateExceptions([&] {
        const auto id = convert(lockerId);
        const auto name = convert(newLockerName);
        return convert(m_core->lockerRename(id, name));
    });
}

CXSyncResult CXCxcoreInterface::lockerSyncNoLoad(
    const std::string& lockerId, const std::string& lockerLocalPath,
    const std::shared_ptr<CXProgressListener>& listener) const {
    return translateExceptions([&] {
        const auto id = convert(lockerId);
        const auto path = convert(lockerLocalPath);
        const auto coreListener = bridge::ProgressListener::toCore(listener);
        return convert(m_core->lockerSyncNoLoad(id, path, coreListener));
    });
}

CXSyncResultWithLoad CXCxcoreInterface::lockerSyncLoad(
    const std::string& lockerId, const std::string& lockerLocalPath,
    const std::shared_ptr<CXProgressListener>& listener, const std::vector<std::string>& onloadList,
    const std::vector<std::string>& offloadList) const {
    return translateExceptions([&] {
        const auto id = convert(lockerId);
        const auto path = convert(lockerLocalPath);
        const auto coreListener = bridge::ProgressListener::toCore(listener);
        const auto onload = convert(onloadList);
        const auto offload = convert(offloadList);
        return convert(m_core->lockerSyncLoad(id, path, coreListener, onload, offload));
    });
}

CXSyncResult CXCxcoreInterface::lockerSyncForce(
    const std::string& lockerId, const std::string& lockerLocalPath,
    const std::shared_ptr<CXProgressListener>& listener,
    const std::vector<std::string>& forceRevertFiles) const {
    return translateExceptions([&] {
        const auto id = convert(lockerId);
        const auto path = convert(lockerLocalPath);
        const auto coreListener = bridge::ProgressListener::toCore(listener);
        const auto paths = convert(forceRevertFiles);
        return convert(m_core->lockerSyncForce(id, path, coreListener, paths));
    });
}

CXForceRevertResult CXCxcoreInterface::forceRevertFiles(
    const std::string& lockerId, const std::string& lockerLocalPath,
    const std::vector<std::string>& forceRevertFiles) const {
    return translateExceptions([&] {
        const auto id = convert(lockerId);
        const auto path = convert(lockerLocalPath);
        const auto paths = convert(forceRevertFiles);
        return convert(m_core->forceRevertFiles(id, path, paths));
    });
}

CXSetPinStateResult CXCxcoreInterface::setPinState(const std::string& lockerId,
                                                   const std::string& lockerLocalPath,
                                                   const std::vector<std::string>& nodeIds,
                                                   CXVexoPinState pinState) const {
    return translateExceptions([&] {
        // Narrowing first would let 2^32 + 1 pass as pinned.
        if (!isPinState(pinState)) {
            return CXSetPinStateResult({}, {}, invalidPinState(pinState));
        }
        const auto id = convert(lockerId);
        const auto path = convert(lockerLocalPath);
        const auto nodes = convert(nodeIds);
        const auto state = convert(pinState);
        return convert(m_core->setPinState(id, path, nodes, state));
    });
}

CXTreeMetadataNodeInfoList CXCxcoreInterface::lockerListFiles(const std::string& lockerId,
                                                              const std::string& localLockerPath,
                                                              const std::string& relativePath,
                                                              bool recursive) const {
    return translateExceptions([&] {
        const auto id = convert(lockerId);
        const auto path = convert(localLockerPath);
        const auto relative = convert(relativePath);
        const auto all = convert(recursive);
        return convert(m_core->lockerListFiles(id, path, relative, all));
    });
}

CXThumbnailInfoList CXCxcoreInterface::getThumbnails(const std::vector<std::string>& nodeIds,
                                                     const std::string& localLockerPath) const {
    return translateExceptions([&] {
        const auto nodes = convert(nodeIds);
        const auto path = convert(localLockerPath);
        return convert(m_core->getThumbnails(nodes, path));
    });
}

CXLockerFileInfoList CXCxcoreInterface::listLocalFiles(const std::string& path,
                                                       std::int32_t depth) const {
    return translateExceptions([&] {
        const auto corePath = convert(path);
        const auto coreDepth = convert(depth);
        return convert(m_core->listLocalFiles(corePath, coreDepth));
    });
}

CXLockerFileInfo CXCxcoreInterface::getFileInfo(const std::string& path) const {
    return translateExceptions([&] { return convert(m_core->getFileInfo(convert(path))); });
}

CXUserQuotas CXCxcoreInterface::getUserQuotas() const {
    return translateExceptions([&] { return convert(m_core->getUserQuotas()); });
}

CXLockerCreateRes CXCxcoreInterface::lockerMigrateV2ToV3(const std::string& lockerId,
                                                         const CXSecretBytes& rsaPrivKeyPem) const {
    return translateExceptions([&] {
        const auto id = convert(lockerId);
        const bridge::SecretVector pem(rsaPrivKeyPem);
        return convert(m_core->lockerMigrateV2ToV3(id, pem.bytes()));
    });
}

CXLockerFileInfoList CXCxcoreInterface::lockerMigrateV1(
    const std::string& lockerId, const CXSecretBytes& rsaPrivKeyPem,
    const std::string& localDestinationPath,
    const std::optional<std::string>& localLockerPath) const {
    return translateExceptions([&] {
        const auto id = convert(lockerId);
        const bridge::SecretVector pem(rsaPrivKeyPem);
        const auto destination = convert(localDestinationPath);
        const auto local = convert(localLockerPath);
        return convert(m_core->lockerMigrateV1(id, pem.bytes(), destination, local));
    });
}

CXLockersRemoteResList CXCxcoreInterface::areLockersRemote(
    const std::vector<std::string>& lockerIds) const {
    return translateExceptions(
        [&] { return convert(m_core->areLockersRemote(convert(lockerIds))); });
}
