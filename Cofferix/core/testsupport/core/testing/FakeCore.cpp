/*
 * Stands in for the core library in tests: each operation notes its name, arguments and queue
 * label, then returns a queued error, a scripted answer or an empty success. Everything passes
 * through `record`, which stores the call and takes at most one queued error for that operation.
 * One mutex guards the calls, the errors and the last properties, but the answer functions run
 * outside it. They are plain members without a lock, so a test should set them before other
 * threads make calls.
 */
#include "core/testing/FakeCore.h"

#include <algorithm>

#include "dispatch/Queue.h"

namespace coretest {

namespace {

// Flattens a list into one recorded argument: "a" and "b" become "a,b", and an empty list becomes
// an empty string.
std::string joined(const std::vector<std::string>& values) {
    std::string out;
    for (const auto& value : values) {
        out += (out.empty() ? "" : ",") + value;
    }
    return out;
}

}  // namespace

// Adds to the end of the queue, so errors from several calls add up and are returned in the order
// given.
void FakeCore::failNext(const std::string& operation, std::vector<CXErrorInfo> errors) {
    std::lock_guard lock(m_mutex);
    auto& queue = m_failures[operation];
    queue.insert(queue.end(), errors.begin(), errors.end());
}

// Stores the call even when it is about to fail, so counts include failed calls. With two errors
// queued, the first two calls return them in order and the third returns none.
std::optional<CXErrorInfo> FakeCore::record(const std::string& operation,
                                            std::vector<std::string> arguments) {
    std::lock_guard lock(m_mutex);
    // The label has to be read here, on the caller's thread, to tell which queue the operation ran
    // on.
    m_calls.push_back(Call{operation, std::move(arguments), dispatch::currentQueueLabel()});
    auto& queue = m_failures[operation];
    if (queue.empty()) {
        return std::nullopt;
    }
    auto error = queue.front();
    queue.pop_front();
    return error;
}

// Returns a copy made under the lock, so a test can walk through it while other threads go on
// recording.
std::vector<FakeCore::Call> FakeCore::calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::vector<std::string> FakeCore::operations() const {
    std::vector<std::string> out;
    for (const auto& call : calls()) {
        out.push_back(call.operation);
    }
    return out;
}

// Counts over a snapshot; calls recorded after it was taken are not included.
int FakeCore::count(const std::string& operation) const {
    const auto all = operations();
    return static_cast<int>(std::count(all.begin(), all.end(), operation));
}

// Empty until the first locker creation; each later creation replaces the whole map.
std::map<std::string, std::string> FakeCore::lastProperties() const {
    std::lock_guard lock(m_mutex);
    return m_lastProperties;
}

std::optional<CXErrorInfo> FakeCore::createAccountSessionUrls(
    const std::string& token, const std::string& cloudStorageUrl, const std::string& vaultsApiUrl,
    const std::optional<std::string>& caBundle) {
    return record("createAccountSessionUrls",
                  {token, cloudStorageUrl, vaultsApiUrl, caBundle.value_or("-")});
}

std::optional<CXErrorInfo> FakeCore::addIdentity(const std::string& userId,
                                                 const std::string& identityKeyId,
                                                 const std::vector<std::uint8_t>& publicKey,
                                                 const CXSecretBytes& privateKey) {
    // Key sizes are recorded in place of the bytes, so a test can check that a key was passed
    // without the key ending up in the call list.
    return record("addIdentity", {userId, identityKeyId, std::to_string(publicKey.size()),
                                  std::to_string(privateKey.size())});
}

std::optional<CXErrorInfo> FakeCore::addB2BIdentity(const CXB2bData& data) {
    return record("addB2BIdentity", {data.organizationKeyId, data.rootFolderId,
                                     std::to_string(data.rootFolderPrivateKey.size()),
                                     std::to_string(data.rootFolderSecretPrivateKey.size())});
}

std::optional<CXErrorInfo> FakeCore::updateToken(const std::string& token) {
    return record("updateToken", {token});
}

std::optional<CXErrorInfo> FakeCore::destroy() {
    return record("destroy", {});
}

CXLockerCreateRes FakeCore::lockerCreateFromProperties(const CXLockerProperties& properties) {
    {
        // The inner block releases the mutex before `record` locks it again; holding it across
        // that call would deadlock, as the mutex is not recursive.
        std::lock_guard lock(m_mutex);
        m_lastProperties = {
            {"name", properties.name.value_or("")},
            {"itemId", properties.itemId},
            {"version", std::to_string(properties.version)},
            {"remoteLocker", properties.remoteLocker ? "true" : "false"},
            {"deleted", properties.deleted ? "true" : "false"},
            {"containerEncryptionSecretKey",
             std::to_string(properties.containerEncryptionSecretKey.size())},
            {"containerSingingSecretKey",
             std::to_string(properties.containerSingingSecretKey.size())},
            {"volumeKey", std::to_string(properties.volumeKey.size())},
            {"cryptoVersion", std::to_string(properties.cryptoVersion)},
        };
    }
    auto error = record("lockerCreateFromProperties", {properties.itemId});
    // The script comes first here, unlike in the quota or sync calls: with `createAnswer` set, a
    // queued error is used up but not returned.
    if (createAnswer) {
        return createAnswer();
    }
    return CXLockerCreateRes(std::nullopt, std::move(error));
}

std::optional<CXErrorInfo> FakeCore::lockerDelete(const std::string& lockerId) {
    return record("lockerDelete", {lockerId});
}

std::optional<CXErrorInfo> FakeCore::lockerRename(const std::string& lockerId,
                                                  const std::string& newLockerName) {
    return record("lockerRename", {lockerId, newLockerName});
}

CXUserQuotas FakeCore::getUserQuotas() {
    auto error = record("getUserQuotas", {});
    // A queued error wins over the script, which is then not called. The same order holds for the
    // sync, pin, revert, list, thumbnail and remote calls below.
    if (error) {
        return CXUserQuotas(0, 0, 0, std::move(error));
    }
    return quotasAnswer ? quotasAnswer() : CXUserQuotas(0, 0, 0, std::nullopt);
}

CXSyncResult FakeCore::lockerSyncNoLoad(const std::string& lockerId,
                                        const std::string& lockerLocalPath,
                                        const std::shared_ptr<CXProgressListener>& listener) {
    auto error = record("lockerSyncNoLoad", {lockerId, lockerLocalPath});
    if (error) {
        return CXSyncResult({}, false, "", false, std::move(error));
    }
    // The script runs without the mutex held, so it may call the listener, or this object, without
    // blocking. The listener itself is not among the recorded arguments.
    return syncAnswer ? syncAnswer(listener) : CXSyncResult({}, true, "", false, std::nullopt);
}

CXSetPinStateResult FakeCore::setPinState(const std::string& lockerId,
                                          const std::string& lockerLocalPath,
                                          const std::vector<std::string>& nodeIds,
                                          CXVexoPinState pinState) {
    // The node ids take up one argument, joined by commas, and the pin state is recorded as its
    // enum number, so a test compares against the number as text.
    auto error = record("setPinState", {lockerId, lockerLocalPath, joined(nodeIds),
                                        std::to_string(static_cast<int>(pinState))});
    if (error) {
        return CXSetPinStateResult({}, {}, std::move(error));
    }
    // Without a script, all requested nodes come back in the first list and none in the second.
    return pinAnswer ? pinAnswer() : CXSetPinStateResult(nodeIds, {}, std::nullopt);
}

CXForceRevertResult FakeCore::forceRevertFiles(const std::string& lockerId,
                                               const std::string& lockerLocalPath,
                                               const std::vector<std::string>& paths) {
    auto error = record("forceRevertFiles", {lockerId, lockerLocalPath, joined(paths)});
    if (error) {
        return CXForceRevertResult({}, std::move(error));
    }
    return revertAnswer ? revertAnswer() : CXForceRevertResult({}, std::nullopt);
}

CXLockerFileInfoList FakeCore::listLocalFiles(const std::string& path, std::int32_t depth) {
    auto error = record("listLocalFiles", {path, std::to_string(depth)});
    if (error) {
        return CXLockerFileInfoList({}, std::move(error));
    }
    return listAnswer ? listAnswer() : CXLockerFileInfoList({}, std::nullopt);
}

CXThumbnailInfoList FakeCore::getThumbnails(const std::vector<std::string>& nodeIds,
                                            const std::string& localLockerPath) {
    auto error = record("getThumbnails", {joined(nodeIds), localLockerPath});
    if (error) {
        return CXThumbnailInfoList({}, std::move(error));
    }
    return thumbnailsAnswer ? thumbnailsAnswer() : CXThumbnailInfoList({}, std::nullopt);
}

CXLockersRemoteResList FakeCore::areLockersRemote(const std::vector<std::string>& lockerIds) {
    auto error = record("areLockersRemote", {joined(lockerIds)});
    if (error) {
        return CXLockersRemoteResList({}, std::move(error));
    }
    return remoteAnswer ? remoteAnswer() : CXLockersRemoteResList({}, std::nullopt);
}

// The key parameter has no name because it is neither used nor recorded.
CXLockerFileInfoList FakeCore::lockerMigrateV1(const std::string& lockerId, const CXSecretBytes&,
                                               const std::string& localDestinationPath,
                                               const std::optional<std::string>& localLockerPath) {
    auto error = record("lockerMigrateV1",
                        {lockerId, localDestinationPath, localLockerPath.value_or("<none>")});
    return CXLockerFileInfoList({}, std::move(error));
}

CXLockerCreateRes FakeCore::lockerMigrateV2ToV3(const std::string& lockerId, const CXSecretBytes&) {
    auto error = record("lockerMigrateV2ToV3", {lockerId});
    return CXLockerCreateRes(std::nullopt, std::move(error));
}

// Only the percentage varies; the file name, node, size and action are fixed, so tests can compare
// against known values.
CXProgressReport progressReport(double percent) {
    return CXProgressReport("file.txt", "node", 100, percent, CXActionType::AddLocalTask);
}

// With "n1" as node id the record carries an identity made of "locker" and "n1"; with an empty one
// it carries none. The type number is cast to the enum without a check, so values outside the
// named ones can be passed as well.
CXLockerFileInfo fileRecord(const std::string& path, std::int64_t type, const std::string& nodeId) {
    std::optional<CXVexoId> vexoId;
    if (!nodeId.empty()) {
        vexoId.emplace("locker", nodeId);
    }
    return CXLockerFileInfo(path, 1, CXDate{}, static_cast<CXFileType>(type), 10, false, false,
                            CXVexoPinState::unspecified, std::move(vexoId), std::nullopt);
}

}  // namespace coretest
