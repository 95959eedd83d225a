/*
 * Groups the answers of the locker operations: what a locker is, which lockers exist, the outcome
 * of creating one, whether each is remote, and how much space is left. LockerInfo joins the
 * decrypted properties with the service's item and the user's role, and the list and creation
 * results wrap it together with an optional error.
 */
#pragma once

// Locker properties, the locker list, creation and remote-check results, and the quota. The
// three keys of the properties are secret: their interface descriptions show their length only.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cxrecords/ErrorInfo.h"
#include "cxrecords/LockerItem.h"
#include "cxrecords/RecordTypes.h"

namespace cxcore {

// remoteLocker and deleted are neighbouring bools and the three keys share one type, so the order
// of the arguments is not checked by the compiler.
struct LockerProperties {
    LockerProperties(std::optional<std::string> name, std::string itemId, std::int32_t version,
                     bool remoteLocker, bool deleted, SecretBytes containerEncryptionSecretKey,
                     SecretBytes containerSingingSecretKey, SecretBytes volumeKey,
                     std::int32_t cryptoVersion)
        : name(std::move(name)),
          itemId(std::move(itemId)),
          version(version),
          remoteLocker(remoteLocker),
          deleted(deleted),
          containerEncryptionSecretKey(std::move(containerEncryptionSecretKey)),
          containerSingingSecretKey(std::move(containerSingingSecretKey)),
          volumeKey(std::move(volumeKey)),
          cryptoVersion(cryptoVersion) {}

    // May be absent, so a display needs a fallback such as itemId.
    std::optional<std::string> name;
    std::string itemId;
    std::int32_t version;
    bool remoteLocker;
    bool deleted;
    SecretBytes containerEncryptionSecretKey;
    SecretBytes containerSingingSecretKey;
    SecretBytes volumeKey;
    std::int32_t cryptoVersion;
};

// Both properties and vaultsItem carry an itemId; nothing here compares the two.
struct LockerInfo {
    LockerInfo(LockerProperties properties, LockerItem vaultsItem, ShareRole role)
        : properties(std::move(properties)), vaultsItem(std::move(vaultsItem)), role(role) {}

    LockerProperties properties;
    LockerItem vaultsItem;
    ShareRole role;
};

struct LockersList {
    LockersList(std::vector<LockerInfo> lockers, std::optional<ErrorInfo> error)
        : lockers(std::move(lockers)), error(std::move(error)) {}

    std::vector<LockerInfo> lockers;
    std::optional<ErrorInfo> error;
};

// Either part may be empty and the type does not forbid both or neither, so test locker before
// using it.
struct LockerCreateRes {
    LockerCreateRes(std::optional<LockerInfo> locker, std::optional<ErrorInfo> error)
        : locker(std::move(locker)), error(std::move(error)) {}

    std::optional<LockerInfo> locker;
    std::optional<ErrorInfo> error;
};

struct LockersRemoteRes {
    LockersRemoteRes(std::string lockerId, bool remote, std::optional<ErrorInfo> error)
        : lockerId(std::move(lockerId)), remote(remote), error(std::move(error)) {}

    std::string lockerId;
    bool remote;
    std::optional<ErrorInfo> error;
};

// The outer error concerns the whole request, while each entry may carry its own; read an entry's
// remote flag only after its error.
struct LockersRemoteResList {
    LockersRemoteResList(std::vector<LockersRemoteRes> lockers, std::optional<ErrorInfo> error)
        : lockers(std::move(lockers)), error(std::move(error)) {}

    std::vector<LockersRemoteRes> lockers;
    std::optional<ErrorInfo> error;
};

// The three counts have to be given even with an error, so look at error first. No sum is checked.
struct UserQuotas {
    UserQuotas(std::int64_t freeBytes, std::int64_t usedBytes, std::int64_t totalBytes,
               std::optional<ErrorInfo> error)
        : freeBytes(freeBytes),
          usedBytes(usedBytes),
          totalBytes(totalBytes),
          error(std::move(error)) {}

    std::int64_t freeBytes;
    std::int64_t usedBytes;
    std::int64_t totalBytes;
    std::optional<ErrorInfo> error;
};

}  // namespace cxcore
