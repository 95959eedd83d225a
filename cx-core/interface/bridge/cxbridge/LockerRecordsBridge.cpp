/*
 * Converts locker properties, lists, operation results and quotas between interface and core
 * records. Values pass by position, in the same order in both directions of a pair. An error is
 * carried across as an ordinary field: no method here tests it or throws because of it, so the
 * receiver has to look at it.
 */
#include "cxbridge/LockerRecordsBridge.h"

#include "cxbridge/Convert.h"

namespace bridge {

// version is the third argument and cryptoVersion the ninth and last. remoteLocker and deleted
// stand side by side, as do the two container keys, so an accidental swap there may still compile.
cxcore::LockerProperties LockerProperties::toCore(const CXLockerProperties& record) {
    return cxcore::LockerProperties(
        convert(record.name), convert(record.itemId), convert(record.version),
        convert(record.remoteLocker), convert(record.deleted),
        convert(record.containerEncryptionSecretKey), convert(record.containerSingingSecretKey),
        convert(record.volumeKey), convert(record.cryptoVersion));
}

CXLockerProperties LockerProperties::fromCore(const cxcore::LockerProperties& record) {
    return CXLockerProperties(convert(record.name), convert(record.itemId), convert(record.version),
                              convert(record.remoteLocker), convert(record.deleted),
                              convert(record.containerEncryptionSecretKey),
                              convert(record.containerSingingSecretKey), convert(record.volumeKey),
                              convert(record.cryptoVersion));
}

cxcore::LockerInfo LockerInfo::toCore(const CXLockerInfo& record) {
    return cxcore::LockerInfo(convert(record.properties), convert(record.vaultsItem),
                              convert(record.role));
}

CXLockerInfo LockerInfo::fromCore(const cxcore::LockerInfo& record) {
    return CXLockerInfo(convert(record.properties), convert(record.vaultsItem),
                        convert(record.role));
}

// lockers is converted whether or not error is set, so a partial list that comes with an error
// isn't dropped on the way.
cxcore::LockersList LockersList::toCore(const CXLockersList& record) {
    return cxcore::LockersList(convert(record.lockers), convert(record.error));
}

CXLockersList LockersList::fromCore(const cxcore::LockersList& record) {
    return CXLockersList(convert(record.lockers), convert(record.error));
}

cxcore::LockerCreateRes LockerCreateRes::toCore(const CXLockerCreateRes& record) {
    return cxcore::LockerCreateRes(convert(record.locker), convert(record.error));
}

CXLockerCreateRes LockerCreateRes::fromCore(const cxcore::LockerCreateRes& record) {
    return CXLockerCreateRes(convert(record.locker), convert(record.error));
}

// lockerId ties the outcome to its locker, and error belongs to this one entry.
// LockersRemoteResList has a separate error for the list as a whole, and neither is derived from
// the other.
cxcore::LockersRemoteRes LockersRemoteRes::toCore(const CXLockersRemoteRes& record) {
    return cxcore::LockersRemoteRes(convert(record.lockerId), convert(record.remote),
                                    convert(record.error));
}

CXLockersRemoteRes LockersRemoteRes::fromCore(const cxcore::LockersRemoteRes& record) {
    return CXLockersRemoteRes(convert(record.lockerId), convert(record.remote),
                              convert(record.error));
}

// The list field is called lockers, as in LockersList, but this is a different record type with
// its own converter.
cxcore::LockersRemoteResList LockersRemoteResList::toCore(const CXLockersRemoteResList& record) {
    return cxcore::LockersRemoteResList(convert(record.lockers), convert(record.error));
}

CXLockersRemoteResList LockersRemoteResList::fromCore(const cxcore::LockersRemoteResList& record) {
    return CXLockersRemoteResList(convert(record.lockers), convert(record.error));
}

// totalBytes comes from its own field and isn't worked out from the others: a record with 40 free,
// 60 used and 110 total isn't corrected to 100. The order is free, used, total, and a swap among
// them could go unnoticed by the compiler.
cxcore::UserQuotas UserQuotas::toCore(const CXUserQuotas& record) {
    return cxcore::UserQuotas(convert(record.freeBytes), convert(record.usedBytes),
                              convert(record.totalBytes), convert(record.error));
}

CXUserQuotas UserQuotas::fromCore(const cxcore::UserQuotas& record) {
    return CXUserQuotas(convert(record.freeBytes), convert(record.usedBytes),
                        convert(record.totalBytes), convert(record.error));
}

}  // namespace bridge
