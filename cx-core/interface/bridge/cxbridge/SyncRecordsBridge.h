/*
 * Pairs the plain records and enums that the application sees with their counterparts in cxcore,
 * so that sync results, file listings, thumbnails and pin states can cross between the two sides.
 * Each converter struct names both types and declares two static functions, toCore for the way in
 * and fromCore for the way out. The RecordPair and EnumPair specialisations let generic code start
 * from either type alone and find the converter or the opposite enum. The converters hold no
 * state, so their calls need no order.
 */
#pragma once

#include "cxbridge/ErrorInfoBridge.h"
#include "cxbridge/Pairs.h"
#include "cxbridge/ProgressReportBridge.h"
#include "cxbridge/VexoIdBridge.h"
#include "cxinterface/CXSyncRecords.h"
#include "cxrecords/SyncRecords.h"

namespace bridge {

// Inside namespace bridge the bare name FileInfo means this converter, not the core's record. The
// signatures therefore spell out cxcore::FileInfo; without the qualifier they would name the
// converter itself. The same holds for the other converters below.
struct FileInfo {
    using Interface = CXFileInfo;
    using Core = cxcore::FileInfo;

    // The source is read through a const reference and the result returned by value, so the caller
    // keeps its record unchanged and owns the new one.
    static cxcore::FileInfo toCore(const CXFileInfo& record);
    static CXFileInfo fromCore(const cxcore::FileInfo& record);
};

struct RevertFileInfo {
    using Interface = CXRevertFileInfo;
    using Core = cxcore::RevertFileInfo;

    static cxcore::RevertFileInfo toCore(const CXRevertFileInfo& record);
    static CXRevertFileInfo fromCore(const cxcore::RevertFileInfo& record);
};

// CXCxcoreInterface::forceRevertFiles returns the interface side of this pair, so its result needs
// the fromCore direction.
struct ForceRevertResult {
    using Interface = CXForceRevertResult;
    using Core = cxcore::ForceRevertResult;

    static cxcore::ForceRevertResult toCore(const CXForceRevertResult& record);
    static CXForceRevertResult fromCore(const cxcore::ForceRevertResult& record);
};

struct LoadEntry {
    using Interface = CXLoadEntry;
    using Core = cxcore::LoadEntry;

    static cxcore::LoadEntry toCore(const CXLoadEntry& record);
    static CXLoadEntry fromCore(const cxcore::LoadEntry& record);
};

struct LockerFileInfo {
    using Interface = CXLockerFileInfo;
    using Core = cxcore::LockerFileInfo;

    static cxcore::LockerFileInfo toCore(const CXLockerFileInfo& record);
    static CXLockerFileInfo fromCore(const cxcore::LockerFileInfo& record);
};

// A list is a record of its own, not a bare vector, and so has its own converter beside the one
// for its entries. Both listLocalFiles and lockerMigrateV1 return this type, so a change to the
// conversion shows in both.
struct LockerFileInfoList {
    using Interface = CXLockerFileInfoList;
    using Core = cxcore::LockerFileInfoList;

    static cxcore::LockerFileInfoList toCore(const CXLockerFileInfoList& record);
    static CXLockerFileInfoList fromCore(const cxcore::LockerFileInfoList& record);
};

struct SetPinStateResult {
    using Interface = CXSetPinStateResult;
    using Core = cxcore::SetPinStateResult;

    static cxcore::SetPinStateResult toCore(const CXSetPinStateResult& record);
    static CXSetPinStateResult fromCore(const cxcore::SetPinStateResult& record);
};

// Shared by lockerSyncNoLoad and lockerSyncForce, which both return CXSyncResult.
struct SyncResult {
    using Interface = CXSyncResult;
    using Core = cxcore::SyncResult;

    static cxcore::SyncResult toCore(const CXSyncResult& record);
    static CXSyncResult fromCore(const cxcore::SyncResult& record);
};

// A separate pair for lockerSyncLoad. The two sync results have no common base among the
// converters, so a field added to both records has to be carried over in both places.
struct SyncResultWithLoad {
    using Interface = CXSyncResultWithLoad;
    using Core = cxcore::SyncResultWithLoad;

    static cxcore::SyncResultWithLoad toCore(const CXSyncResultWithLoad& record);
    static CXSyncResultWithLoad fromCore(const cxcore::SyncResultWithLoad& record);
};

struct ThumbnailInfo {
    using Interface = CXThumbnailInfo;
    using Core = cxcore::ThumbnailInfo;

    static cxcore::ThumbnailInfo toCore(const CXThumbnailInfo& record);
    static CXThumbnailInfo fromCore(const cxcore::ThumbnailInfo& record);
};

struct ThumbnailInfoList {
    using Interface = CXThumbnailInfoList;
    using Core = cxcore::ThumbnailInfoList;

    static cxcore::ThumbnailInfoList toCore(const CXThumbnailInfoList& record);
    static CXThumbnailInfoList fromCore(const cxcore::ThumbnailInfoList& record);
};

struct TreeMetadataNodeInfo {
    using Interface = CXTreeMetadataNodeInfo;
    using Core = cxcore::TreeMetadataNodeInfo;

    static cxcore::TreeMetadataNodeInfo toCore(const CXTreeMetadataNodeInfo& record);
    static CXTreeMetadataNodeInfo fromCore(const cxcore::TreeMetadataNodeInfo& record);
};

struct TreeMetadataNodeInfoList {
    using Interface = CXTreeMetadataNodeInfoList;
    using Core = cxcore::TreeMetadataNodeInfoList;

    static cxcore::TreeMetadataNodeInfoList toCore(const CXTreeMetadataNodeInfoList& record);
    static CXTreeMetadataNodeInfoList fromCore(const cxcore::TreeMetadataNodeInfoList& record);
};

// Lookup works at compile time by exact type: RecordPair<CXFileInfo>::Converter is
// bridge::FileInfo. A specialisation must be declared before the first use that would instantiate
// the template for that type, so code that converts these records has to include this header
// first.
template <>
struct RecordPair<CXFileInfo> {
    using Converter = FileInfo;
};
// The mirror entry, keyed by the core type, names the same converter. Both entries are needed
// because a lookup may start from either side; a new record therefore takes one converter and two
// specialisations.
template <>
struct RecordPair<cxcore::FileInfo> {
    using Converter = FileInfo;
};
template <>
struct RecordPair<CXRevertFileInfo> {
    using Converter = RevertFileInfo;
};
template <>
struct RecordPair<cxcore::RevertFileInfo> {
    using Converter = RevertFileInfo;
};
template <>
struct RecordPair<CXForceRevertResult> {
    using Converter = ForceRevertResult;
};
template <>
struct RecordPair<cxcore::ForceRevertResult> {
    using Converter = ForceRevertResult;
};
template <>
struct RecordPair<CXLoadEntry> {
    using Converter = LoadEntry;
};
template <>
struct RecordPair<cxcore::LoadEntry> {
    using Converter = LoadEntry;
};
template <>
struct RecordPair<CXLockerFileInfo> {
    using Converter = LockerFileInfo;
};
template <>
struct RecordPair<cxcore::LockerFileInfo> {
    using Converter = LockerFileInfo;
};
template <>
struct RecordPair<CXLockerFileInfoList> {
    using Converter = LockerFileInfoList;
};
template <>
struct RecordPair<cxcore::LockerFileInfoList> {
    using Converter = LockerFileInfoList;
};
template <>
struct RecordPair<CXSetPinStateResult> {
    using Converter = SetPinStateResult;
};
template <>
struct RecordPair<cxcore::SetPinStateResult> {
    using Converter = SetPinStateResult;
};
template <>
struct RecordPair<CXSyncResult> {
    using Converter = SyncResult;
};
template <>
struct RecordPair<cxcore::SyncResult> {
    using Converter = SyncResult;
};
template <>
struct RecordPair<CXSyncResultWithLoad> {
    using Converter = SyncResultWithLoad;
};
template <>
struct RecordPair<cxcore::SyncResultWithLoad> {
    using Converter = SyncResultWithLoad;
};
template <>
struct RecordPair<CXThumbnailInfo> {
    using Converter = ThumbnailInfo;
};
template <>
struct RecordPair<cxcore::ThumbnailInfo> {
    using Converter = ThumbnailInfo;
};
template <>
struct RecordPair<CXThumbnailInfoList> {
    using Converter = ThumbnailInfoList;
};
template <>
struct RecordPair<cxcore::ThumbnailInfoList> {
    using Converter = ThumbnailInfoList;
};
template <>
struct RecordPair<CXTreeMetadataNodeInfo> {
    using Converter = TreeMetadataNodeInfo;
};
template <>
struct RecordPair<cxcore::TreeMetadataNodeInfo> {
    using Converter = TreeMetadataNodeInfo;
};
template <>
struct RecordPair<CXTreeMetadataNodeInfoList> {
    using Converter = TreeMetadataNodeInfoList;
};
template <>
struct RecordPair<cxcore::TreeMetadataNodeInfoList> {
    using Converter = TreeMetadataNodeInfoList;
};
// Enums have no converter struct; the entry names only the opposite type. The two entries of a
// pair must point at each other, so that CXFileType leads to cxcore::FileType and back to
// CXFileType.
template <>
struct EnumPair<CXFileType> {
    using Other = cxcore::FileType;
};
template <>
struct EnumPair<cxcore::FileType> {
    using Other = CXFileType;
};
// This pair serves the pinState argument of setPinState, which travels from the application
// towards the core.
template <>
struct EnumPair<CXVexoPinState> {
    using Other = cxcore::VexoPinState;
};
template <>
struct EnumPair<cxcore::VexoPinState> {
    using Other = CXVexoPinState;
};

}  // namespace bridge
