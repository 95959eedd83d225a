#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/CoreInterfacePort.h"

namespace coretest {

// A core that answers what the test scripts, and records every call. Without a script each call
// succeeds with an empty record. Safe from any thread.
class FakeCore final : public cofferix::CoreInterfacePort {
public:
    struct Call {
        std::string operation;  // the interface operation's name
        std::vector<std::string> arguments;
        std::string queueLabel;  // where it ran
    };

    // The next calls of `operation` (of those that answer an error record or none) return these,
    // one each; then success.
    void failNext(const std::string& operation, std::vector<CXErrorInfo> errors);

    std::function<CXLockerCreateRes()> createAnswer;
    std::function<CXUserQuotas()> quotasAnswer;
    // May call the listener, as the core does from its transfer threads.
    std::function<CXSyncResult(const std::shared_ptr<CXProgressListener>&)> syncAnswer;
    std::function<CXSetPinStateResult()> pinAnswer;
    std::function<CXForceRevertResult()> revertAnswer;
    std::function<CXLockerFileInfoList()> listAnswer;
    std::function<CXThumbnailInfoList()> thumbnailsAnswer;
    std::function<CXLockersRemoteResList()> remoteAnswer;

    std::vector<Call> calls() const;
    std::vector<std::string> operations() const;
    int count(const std::string& operation) const;
    // The properties of the last locker creation: name, item id, numbers and flags, and the key
    // lengths (never the keys).
    std::map<std::string, std::string> lastProperties() const;

    // The CA bundle is recorded as a fourth argument, "-" when absent.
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
    std::optional<CXErrorInfo> record(const std::string& operation,
                                      std::vector<std::string> arguments);

    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
    std::map<std::string, std::deque<CXErrorInfo>> m_failures;
    std::map<std::string, std::string> m_lastProperties;
};

// A report of one file's progress.
CXProgressReport progressReport(double percent);
// A file record of the listing with a cloud identity (none when `nodeId` is empty).
CXLockerFileInfo fileRecord(const std::string& path, std::int64_t type, const std::string& nodeId);

}  // namespace coretest
