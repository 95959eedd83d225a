/*
 * Declares the converters for item records and registers each under its interface type and its
 * core type. Inside this namespace a plain name such as LockerItem means the converter, so the
 * core record has to be written with cxcore::. The primary RecordPair and EnumPair templates are
 * only declared, so using a type without a pairing fails to compile.
 */
#pragma once

#include "cxbridge/Pairs.h"
#include "cxinterface/CXLockerItem.h"
#include "cxrecords/LockerItem.h"

namespace bridge {

struct ItemKey {
    using Interface = CXItemKey;
    using Core = cxcore::ItemKey;

    static cxcore::ItemKey toCore(const CXItemKey& record);
    static CXItemKey fromCore(const cxcore::ItemKey& record);
};

struct PendingShare {
    using Interface = CXPendingShare;
    using Core = cxcore::PendingShare;

    static cxcore::PendingShare toCore(const CXPendingShare& record);
    static CXPendingShare fromCore(const cxcore::PendingShare& record);
};

struct LockerItem {
    using Interface = CXLockerItem;
    using Core = cxcore::LockerItem;

    static cxcore::LockerItem toCore(const CXLockerItem& record);
    static CXLockerItem fromCore(const cxcore::LockerItem& record);
};

template <>
struct RecordPair<CXItemKey> {
    using Converter = ItemKey;
};
template <>
struct RecordPair<cxcore::ItemKey> {
    using Converter = ItemKey;
};
template <>
struct RecordPair<CXPendingShare> {
    using Converter = PendingShare;
};
template <>
struct RecordPair<cxcore::PendingShare> {
    using Converter = PendingShare;
};
template <>
struct RecordPair<CXLockerItem> {
    using Converter = LockerItem;
};
template <>
struct RecordPair<cxcore::LockerItem> {
    using Converter = LockerItem;
};
// Enumerations need no converter struct, only the name of the opposite type. Both directions are
// registered because a lookup starts from whichever type the caller holds.
template <>
struct EnumPair<CXShareRole> {
    using Other = cxcore::ShareRole;
};
template <>
struct EnumPair<cxcore::ShareRole> {
    using Other = CXShareRole;
};

}  // namespace bridge
