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

namespace cxcore {

// The core's operations as the interface bridge calls them. Every operation returns its
// result by value and never throws: a failure is the result's error record. The sync, file,
// quota and migration operations join this class with their code.
class CxcoreInterface {
public:
    virtual ~CxcoreInterface() = default;

    // Session and identity.
    virtual std::optional<ErrorInfo> createAccountSessionUrls(const std::string& token,
                                                              const std::string& cloudStorageUrl,
                                                              const std::string& vaultsApiUrl) = 0;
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
    virtual LockersRemoteResList areLockersRemote(const std::vector<std::string>& lockerIds) = 0;

    // The process-wide facade; empty when it could not be created.
    static std::shared_ptr<CxcoreInterface> get();
};

}  // namespace cxcore
