/*
 * Builds up the locker results from the inside out: properties sit in a locker's info, and that
 * info sits in the list and creation results. Outcomes carry an optional error beside their value,
 * so a caller looks at the error before trusting the rest. The constructors store what they are
 * given without checking that the fields agree.
 */
#pragma once

// Locker properties, the locker list, creation and remote-check results, and the quota. The
// three keys of the properties are secret: their descriptions show their length only.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cxinterface/CXErrorInfo.h"
#include "cxinterface/CXLockerItem.h"
#include "cxinterface/CXSecretBytes.h"

struct CXLockerProperties {
    // The two flags stand side by side, as do the three keys, so a swapped pair compiles without
    // complaint. Remote comes before deleted, and the volume key comes last of the keys.
    CXLockerProperties(std::optional<std::string> name, std::string itemId, std::int32_t version,
                       bool remoteLocker, bool deleted, CXSecretBytes containerEncryptionSecretKey,
                       CXSecretBytes containerSingingSecretKey, CXSecretBytes volumeKey,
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

    std::string description() const;

    // An absent name is distinct from a present but empty one; test has_value() before reading it.
    std::optional<std::string> name;
    std::string itemId;
    std::int32_t version;
    bool remoteLocker;
    bool deleted;
    CXSecretBytes containerEncryptionSecretKey;
    CXSecretBytes containerSingingSecretKey;
    CXSecretBytes volumeKey;
    std::int32_t cryptoVersion;
};

struct CXLockerInfo {
    CXLockerInfo(CXLockerProperties properties, CXLockerItem vaultsItem, CXShareRole role)
        : properties(std::move(properties)), vaultsItem(std::move(vaultsItem)), role(role) {}

    std::string description() const;

    CXLockerProperties properties;
    CXLockerItem vaultsItem;
    CXShareRole role;
};

// An empty vector with no error means that there are no lockers; an empty vector with an error
// means that the listing failed.
struct CXLockersList {
    CXLockersList(std::vector<CXLockerInfo> lockers, std::optional<CXErrorInfo> error)
        : lockers(std::move(lockers)), error(std::move(error)) {}

    std::string description() const;

    std::vector<CXLockerInfo> lockers;
    std::optional<CXErrorInfo> error;
};

// The type does not force exactly one of the two fields to be set, so test locker itself before
// dereferencing it.
struct CXLockerCreateRes {
    CXLockerCreateRes(std::optional<CXLockerInfo> locker, std::optional<CXErrorInfo> error)
        : locker(std::move(locker)), error(std::move(error)) {}

    std::string description() const;

    std::optional<CXLockerInfo> locker;
    std::optional<CXErrorInfo> error;
};

struct CXLockersRemoteRes {
    CXLockersRemoteRes(std::string lockerId, bool remote, std::optional<CXErrorInfo> error)
        : lockerId(std::move(lockerId)), remote(remote), error(std::move(error)) {}

    std::string description() const;

    std::string lockerId;
    // A plain bool has no state for unknown, so it holds true or false even when error is set;
    // read it only after checking error.
    bool remote;
    std::optional<CXErrorInfo> error;
};

// Errors exist on two levels: the one here belongs to the whole request, while each entry can
// carry its own for a single locker.
struct CXLockersRemoteResList {
    CXLockersRemoteResList(std::vector<CXLockersRemoteRes> lockers,
                           std::optional<CXErrorInfo> error)
        : lockers(std::move(lockers)), error(std::move(error)) {}

    std::string description() const;

    std::vector<CXLockersRemoteRes> lockers;
    std::optional<CXErrorInfo> error;
};

struct CXUserQuotas {
    // The three counts share a type and go in the order free, used, total: 60, 40, 100 means 60
    // bytes free and 40 used out of 100.
    CXUserQuotas(std::int64_t freeBytes, std::int64_t usedBytes, std::int64_t totalBytes,
                 std::optional<CXErrorInfo> error)
        : freeBytes(freeBytes),
          usedBytes(usedBytes),
          totalBytes(totalBytes),
          error(std::move(error)) {}

    std::string description() const;

    std::int64_t freeBytes;
    std::int64_t usedBytes;
    std::int64_t totalBytes;
    std::optional<CXErrorInfo> error;
};
