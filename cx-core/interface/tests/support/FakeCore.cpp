/*
 * Packs the arguments of each facade operation into a Call, stores it through record and answers
 * with a result the test prepared. The three sync operations go through sync instead, which
 * records in the same way and then runs duringSync before it answers. The lock covers the list of
 * calls alone; hooks and prepared results are read without it, so a test sets them before it lets
 * several threads in.
 */
#include "support/FakeCore.h"

#include <utility>

namespace interfacetest {

// Returns a copy made under the lock, so a test can walk through it while other threads are still
// recording.
std::vector<FakeCore::Call> FakeCore::calls() const {
    const std::lock_guard lock(m_mutex);
    return m_calls;
}

// Before the first call this gives a default Call, whose operation is empty, because back() on an
// empty vector is undefined.
FakeCore::Call FakeCore::lastCall() const {
    const std::lock_guard lock(m_mutex);
    return m_calls.empty() ? Call{} : m_calls.back();
}

// The hook runs first and outside the lock. If it throws, the call is not recorded and the
// exception leaves the operation; a hook may also read calls() without blocking on the mutex that
// this thread would otherwise hold.
void FakeCore::record(Call call) {
    if (before) {
        before();
    }
    const std::lock_guard lock(m_mutex);
    m_calls.push_back(std::move(call));
}

cxcore::SyncResult FakeCore::sync(Call call) {
    // Copied before the move below, which leaves the call's own listener empty.
    const auto listener = call.listener;
    record(std::move(call));
    // By now the call is recorded and no lock is held, so the hook can inspect lastCall(), report
    // to the listener or block while other threads go on recording. What it throws reaches the
    // caller in place of syncResult.
    if (duringSync) {
        duringSync(listener);
    }
    return syncResult;
}

std::optional<cxcore::ErrorInfo> FakeCore::createAccountSessionUrls(
    const std::string& token, const std::string& cloudStorageUrl, const std::string& vaultsApiUrl,
    const std::optional<std::string>& caBundle) {
    // Call is filled by position, so empty braces hold the places of lists, numbers and bytes. The
    // bundle goes to optionalText, where an absent one stays distinct from an empty string.
    record(
        {"createAccountSessionUrls", {token, cloudStorageUrl, vaultsApiUrl}, {}, {}, {}, caBundle});
    return status;
}

std::optional<cxcore::ErrorInfo> FakeCore::createAccountSession(
    const std::string& token, const cxcore::BackendEnvironmentType& cloudStorageEnvType,
    const cxcore::BackendEnvironmentType& vaultsApiEnvType) {
    // Enumerators are stored as their numeric values, cloud storage first and vaults second; a
    // test casts the expected ones in the same way.
    record({"createAccountSession",
            {token},
            {},
            {static_cast<std::int64_t>(cloudStorageEnvType),
             static_cast<std::int64_t>(vaultsApiEnvType)}});
    return status;
}

std::optional<cxcore::ErrorInfo> FakeCore::addIdentityB64(const std::string& userId,
                                                          const std::string& identityKeyId,
                                                          const std::string& publicKeyB64,
                                                          const std::string& privateKeyB64) {
    record({"addIdentityB64", {userId, identityKeyId, publicKeyB64, privateKeyB64}});
    return status;
}

std::optional<cxcore::ErrorInfo> FakeCore::addIdentity(const std::string& userId,
                                                       const std::string& identityKeyId,
                                                       const std::vector<std::uint8_t>& publicKey,
                                                       const cxcore::SecretBytes& privateKey) {
    // Both keys share the one bytes field, public key first: {1, 2} and {3} are recorded as {1, 2,
    // 3}. The border between them is not kept, so a test needs to know the length of the public
    // key.
    auto bytes = publicKey;
    bytes.insert(bytes.end(), privateKey.bytes().begin(), privateKey.bytes().end());
    record({"addIdentity", {userId, identityKeyId}, {}, {}, std::move(bytes)});
    return status;
}

std::optional<cxcore::ErrorInfo> FakeCore::addB2BIdentityB64(const cxcore::B2bB64Data& data) {
    // The private key text is copied into a string of its own, so the record stays valid after
    // data is gone.
    record({"addB2BIdentityB64",
            {data.organizationKeyId, data.rootFolderId,
             std::string(data.rootFolderPrivateKeyB64.text())}});
    return status;
}

std::optional<cxcore::ErrorInfo> FakeCore::addB2BIdentity(const cxcore::B2bData& data) {
    // The two identifiers are all that is recorded here; a test cannot check the key through this
    // Call, unlike in the B64 variant.
    record({"addB2BIdentity", {data.organizationKeyId, data.rootFolderId}});
    return status;
}

std::optional<cxcore::ErrorInfo> FakeCore::updateToken(const std::string& token) {
    record({"updateToken", {token}});
    return status;
}

std::optional<cxcore::ErrorInfo> FakeCore::destroy() {
    record({"destroy"});
    return status;
}

// Answers with lockers and does not look at status, so a failing list is prepared in lockers
// itself.
cxcore::LockersList FakeCore::lockerList() {
    record({"lockerList"});
    return lockers;
}

cxcore::LockerCreateRes FakeCore::lockerCreate(const std::string& lockerName,
                                               const std::int32_t& lockerVersion,
                                               const bool& lockerRemote,
                                               const std::int32_t& cryptoVersion) {
    // The bool is stored as 0 or 1 between the two versions: version 3, remote, crypto version 1
    // gives numbers {3, 1, 1}.
    record({"lockerCreate", {lockerName}, {}, {lockerVersion, lockerRemote, cryptoVersion}});
    // No locker is returned even when status is empty, so a caller can meet a result that has
    // neither an error nor a locker.
    return cxcore::LockerCreateRes(std::nullopt, status);
}

cxcore::LockerCreateRes FakeCore::lockerCreateFromProperties(
    const cxcore::LockerProperties& properties) {
    // A missing name is recorded as "(none)", which keeps itemId at the second place in texts and
    // tells a missing name from an empty one.
    record({"lockerCreateFromProperties",
            {properties.name.value_or("(none)"), properties.itemId},
            {},
            {properties.version, properties.cryptoVersion}});
    return cxcore::LockerCreateRes(std::nullopt, status);
}

std::optional<cxcore::ErrorInfo> FakeCore::lockerDelete(const std::string& lockerId) {
    record({"lockerDelete", {lockerId}});
    return status;
}

std::optional<cxcore::ErrorInfo> FakeCore::lockerRename(const std::string& lockerId,
                                                        const std::string& newLockerName) {
    record({"lockerRename", {lockerId, newLockerName}});
    return status;
}

cxcore::SyncResult FakeCore::lockerSyncNoLoad(
    const std::string& lockerId, const std::string& lockerLocalPath,
    const std::shared_ptr<cxcore::ProgressListener>& listener) {
    // The listener is the last field of Call, hence the four empty places before it. It has to be
    // in the Call because sync takes it from there for duringSync.
    return sync({"lockerSyncNoLoad", {lockerId, lockerLocalPath}, {}, {}, {}, {}, listener});
}

cxcore::SyncResultWithLoad FakeCore::lockerSyncLoad(
    const std::string& lockerId, const std::string& lockerLocalPath,
    const std::shared_ptr<cxcore::ProgressListener>& listener,
    const std::vector<std::string>& onloadList, const std::vector<std::string>& offloadList) {
    // The onload list comes first in lists and the offload list second, also when one of them is
    // empty.
    auto result = sync({"lockerSyncLoad",
                        {lockerId, lockerLocalPath},
                        {onloadList, offloadList},
                        {},
                        {},
                        {},
                        listener});
    // The requested lists are handed back in the result as they came, while the other two lists
    // stay empty. An error can come from syncResult alone, as status is not used here.
    return cxcore::SyncResultWithLoad(std::move(result), onloadList, {}, offloadList, {});
}

cxcore::SyncResult FakeCore::lockerSyncForce(
    const std::string& lockerId, const std::string& lockerLocalPath,
    const std::shared_ptr<cxcore::ProgressListener>& listener,
    const std::vector<std::string>& forceRevertFiles) {
    return sync(
        {"lockerSyncForce", {lockerId, lockerLocalPath}, {forceRevertFiles}, {}, {}, {}, listener});
}

cxcore::ForceRevertResult FakeCore::forceRevertFiles(
    const std::string& lockerId, const std::string& lockerLocalPath,
    const std::vector<std::string>& forceRevertFiles) {
    // Goes to record directly, so duringSync does not run here although lockerSyncForce takes the
    // same list of files.
    record({"forceRevertFiles", {lockerId, lockerLocalPath}, {forceRevertFiles}});
    return cxcore::ForceRevertResult({}, status);
}

cxcore::SetPinStateResult FakeCore::setPinState(const std::string& lockerId,
                                                const std::string& lockerLocalPath,
                                                const std::vector<std::string>& nodeIds,
                                                const cxcore::VexoPinState& pinState) {
    // The answer is pinResult whatever status holds.
    record({"setPinState",
            {lockerId, lockerLocalPath},
            {nodeIds},
            {static_cast<std::int64_t>(pinState)}});
    return pinResult;
}

cxcore::TreeMetadataNodeInfoList FakeCore::lockerListFiles(const std::string& lockerId,
                                                           const std::string& localLockerPath,
                                                           const std::string& relativePath,
                                                           const bool& recursive) {
    record({"lockerListFiles", {lockerId, localLockerPath, relativePath}, {}, {recursive}});
    return cxcore::TreeMetadataNodeInfoList({}, status);
}

cxcore::ThumbnailInfoList FakeCore::getThumbnails(const std::vector<std::string>& nodeIds,
                                                  const std::string& localLockerPath) {
    // Values are grouped by kind, so the path is found in texts and the identifiers in lists,
    // although the identifiers come first in the signature.
    record({"getThumbnails", {localLockerPath}, {nodeIds}});
    return cxcore::ThumbnailInfoList({}, status);
}

cxcore::LockerFileInfoList FakeCore::listLocalFiles(const std::string& path,
                                                    const std::int32_t& depth) {
    record({"listLocalFiles", {path}, {}, {depth}});
    return cxcore::LockerFileInfoList({}, status);
}

cxcore::LockerFileInfo FakeCore::getFileInfo(const std::string& path) {
    record({"getFileInfo", {path}});
    // Echoes the requested path in an otherwise blank file record, so a test can see that the path
    // made it through and back; status becomes the record's error.
    return cxcore::LockerFileInfo(path, 0, {}, cxcore::FileType::file, 0, false, false,
                                  cxcore::VexoPinState::unspecified, std::nullopt, status);
}

cxcore::UserQuotas FakeCore::getUserQuotas() {
    record({"getUserQuotas"});
    // Three different numbers, so that two of them swapped on the way through the interface show
    // up in a test.
    return cxcore::UserQuotas(1, 2, 3, status);
}

cxcore::LockerCreateRes FakeCore::lockerMigrateV2ToV3(
    const std::string& lockerId, const std::vector<std::uint8_t>& rsaPrivKeyPem) {
    record({"lockerMigrateV2ToV3", {lockerId}, {}, {}, rsaPrivKeyPem});
    return cxcore::LockerCreateRes(std::nullopt, status);
}

cxcore::LockerFileInfoList FakeCore::lockerMigrateV1(
    const std::string& lockerId, const std::vector<std::uint8_t>& rsaPrivKeyPem,
    const std::string& localDestinationPath, const std::optional<std::string>& localLockerPath) {
    // The destination is in texts and the optional locker path in optionalText, so texts has two
    // entries whether or not a locker path was given.
    record({"lockerMigrateV1",
            {lockerId, localDestinationPath},
            {},
            {},
            rsaPrivKeyPem,
            localLockerPath});
    return cxcore::LockerFileInfoList({}, status);
}

cxcore::LockersRemoteResList FakeCore::areLockersRemote(const std::vector<std::string>& lockerIds) {
    // The empty texts keep the identifiers in lists; without them the braces would fill the wrong
    // field.
    record({"areLockersRemote", {}, {lockerIds}});
    return cxcore::LockersRemoteResList({}, status);
}

}  // namespace interfacetest
