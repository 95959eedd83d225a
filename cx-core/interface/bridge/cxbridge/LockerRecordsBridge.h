/*
 * Declares the converters for locker-level records and ties each to both of its record types. A
 * struct here holds no data: it names its two sides and offers one static function per direction.
 * Template code that knows only a record type reaches the struct through RecordPair and can
 * compare that type with Interface and Core to choose the direction. Including the error and item
 * bridges makes their pairings visible wherever these are used.
 */
#pragma once

#include "cxbridge/ErrorInfoBridge.h"
#include "cxbridge/LockerItemBridge.h"
#include "cxbridge/Pairs.h"
#include "cxinterface/CXLockerRecords.h"
#include "cxrecords/LockerRecords.h"

namespace bridge {

// Interface and Core must name the same types as the function signatures below, since template
// code can see the pair only through these aliases.
struct LockerProperties {
    using Interface = CXLockerProperties;
    using Core = cxcore::LockerProperties;

    static cxcore::LockerProperties toCore(const CXLockerProperties& record);
    static CXLockerProperties fromCore(const cxcore::LockerProperties& record);
};

struct LockerInfo {
    using Interface = CXLockerInfo;
    using Core = cxcore::LockerInfo;

    static cxcore::LockerInfo toCore(const CXLockerInfo& record);
    static CXLockerInfo fromCore(const cxcore::LockerInfo& record);
};

struct LockersList {
    using Interface = CXLockersList;
    using Core = cxcore::LockersList;

    static cxcore::LockersList toCore(const CXLockersList& record);
    static CXLockersList fromCore(const cxcore::LockersList& record);
};

// Creation has its own result type, holding a single locker and an error, so it needs its own
// pairing even though it resembles LockersList.
struct LockerCreateRes {
    using Interface = CXLockerCreateRes;
    using Core = cxcore::LockerCreateRes;

    static cxcore::LockerCreateRes toCore(const CXLockerCreateRes& record);
    static CXLockerCreateRes fromCore(const cxcore::LockerCreateRes& record);
};

struct LockersRemoteRes {
    using Interface = CXLockersRemoteRes;
    using Core = cxcore::LockersRemoteRes;

    static cxcore::LockersRemoteRes toCore(const CXLockersRemoteRes& record);
    static CXLockersRemoteRes fromCore(const cxcore::LockersRemoteRes& record);
};

struct LockersRemoteResList {
    using Interface = CXLockersRemoteResList;
    using Core = cxcore::LockersRemoteResList;

    static cxcore::LockersRemoteResList toCore(const CXLockersRemoteResList& record);
    static CXLockersRemoteResList fromCore(const cxcore::LockersRemoteResList& record);
};

struct UserQuotas {
    using Interface = CXUserQuotas;
    using Core = cxcore::UserQuotas;

    static cxcore::UserQuotas toCore(const CXUserQuotas& record);
    static CXUserQuotas fromCore(const cxcore::UserQuotas& record);
};

// Every converter is registered twice, once for each side. With one of the two left out,
// conversion that looks up the other type would not compile. A specialization must also be
// declared before anything in the same translation unit instantiates RecordPair for that type,
// which is why the pairings sit in the header beside the converters.
template <>
struct RecordPair<CXLockerProperties> {
    using Converter = LockerProperties;
};
template <>
struct RecordPair<cxcore::LockerProperties> {
    using Converter = LockerProperties;
};
template <>
struct RecordPair<CXLockerInfo> {
    using Converter = LockerInfo;
};
template <>
struct RecordPair<cxcore::LockerInfo> {
    using Converter = LockerInfo;
};
template <>
struct RecordPair<CXLockersList> {
    using Converter = LockersList;
};
template <>
struct RecordPair<cxcore::LockersList> {
    using Converter = LockersList;
};
template <>
struct RecordPair<CXLockerCreateRes> {
    using Converter = LockerCreateRes;
};
template <>
struct RecordPair<cxcore::LockerCreateRes> {
    using Converter = LockerCreateRes;
};
template <>
struct RecordPair<CXLockersRemoteRes> {
    using Converter = LockersRemoteRes;
};
template <>
struct RecordPair<cxcore::LockersRemoteRes> {
    using Converter = LockersRemoteRes;
};
template <>
struct RecordPair<CXLockersRemoteResList> {
    using Converter = LockersRemoteResList;
};
template <>
struct RecordPair<cxcore::LockersRemoteResList> {
    using Converter = LockersRemoteResList;
};
template <>
struct RecordPair<CXUserQuotas> {
    using Converter = UserQuotas;
};
template <>
struct RecordPair<cxcore::UserQuotas> {
    using Converter = UserQuotas;
};

}  // namespace bridge
