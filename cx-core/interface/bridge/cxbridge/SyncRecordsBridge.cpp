/*
 * Converts the records for sync, revert, load, pin state, thumbnails and tree metadata between
 * interface and core form. Each method builds the target in one constructor call, with the fields
 * in the same order in both directions. Most records end with an error, which is passed on as data
 * and never raised here. Lists carry an error of their own beside their entries, so a reader may
 * have to check both levels.
 */
#include "cxbridge/SyncRecordsBridge.h"

#include "cxbridge/Convert.h"

namespace bridge {

// action sits between id and error, and the error concerns this one file; it says nothing about
// the rest of a list.
cxcore::FileInfo FileInfo::toCore(const CXFileInfo& record) {
    return cxcore::FileInfo(convert(record.path), convert(record.id), convert(record.action),
                            convert(record.error));
}

CXFileInfo FileInfo::fromCore(const cxcore::FileInfo& record) {
    return CXFileInfo(convert(record.path), convert(record.id), convert(record.action),
                      convert(record.error));
}

cxcore::RevertFileInfo RevertFileInfo::toCore(const CXRevertFileInfo& record) {
    return cxcore::RevertFileInfo(convert(record.path), convert(record.error));
}

CXRevertFileInfo RevertFileInfo::fromCore(const cxcore::RevertFileInfo& record) {
    return CXRevertFileInfo(convert(record.path), convert(record.error));
}

// files and error are converted independently: a result that has an error still delivers its
// files, and an empty list doesn't by itself produce an error.
cxcore::ForceRevertResult ForceRevertResult::toCore(const CXForceRevertResult& record) {
    return cxcore::ForceRevertResult(convert(record.files), convert(record.error));
}

CXForceRevertResult ForceRevertResult::fromCore(const cxcore::ForceRevertResult& record) {
    return CXForceRevertResult(convert(record.files), convert(record.error));
}

// The node is identified by nodeUuid alone; this record carries no path, unlike FileInfo.
cxcore::LoadEntry LoadEntry::toCore(const CXLoadEntry& record) {
    return cxcore::LoadEntry(convert(record.nodeUuid), convert(record.error));
}

CXLoadEntry LoadEntry::fromCore(const cxcore::LoadEntry& record) {
    return CXLoadEntry(convert(record.nodeUuid), convert(record.error));
}

// Ten arguments in constructor order. hidden and offloaded are neighbours, so swapping them may
// compile and exchange the two states. localId is second while vexoId is ninth, just before error;
// the two ids are separate values and neither is filled in from the other.
cxcore::LockerFileInfo LockerFileInfo::toCore(const CXLockerFileInfo& record) {
    return cxcore::LockerFileInfo(convert(record.path), convert(record.localId),
                                  convert(record.modTime), convert(record.type),
                                  convert(record.size), convert(record.hidden),
                                  convert(record.offloaded), convert(record.pinState),
                                  convert(record.vexoId), convert(record.error));
}

CXLockerFileInfo LockerFileInfo::fromCore(const cxcore::LockerFileInfo& record) {
    return CXLockerFileInfo(convert(record.path), convert(record.localId), convert(record.modTime),
                            convert(record.type), convert(record.size), convert(record.hidden),
                            convert(record.offloaded), convert(record.pinState),
                            convert(record.vexoId), convert(record.error));
}

// The error here is for the listing as a whole, while each LockerFileInfo has its own error field.
cxcore::LockerFileInfoList LockerFileInfoList::toCore(const CXLockerFileInfoList& record) {
    return cxcore::LockerFileInfoList(convert(record.files), convert(record.error));
}

CXLockerFileInfoList LockerFileInfoList::fromCore(const cxcore::LockerFileInfoList& record) {
    return CXLockerFileInfoList(convert(record.files), convert(record.error));
}

// successful comes before ignored, and both are passed on as they are: nothing here checks that an
// entry is missing from one when it appears in the other.
cxcore::SetPinStateResult SetPinStateResult::toCore(const CXSetPinStateResult& record) {
    return cxcore::SetPinStateResult(convert(record.successful), convert(record.ignored),
                                     convert(record.error));
}

CXSetPinStateResult SetPinStateResult::fromCore(const cxcore::SetPinStateResult& record) {
    return CXSetPinStateResult(convert(record.successful), convert(record.ignored),
                               convert(record.error));
}

// syncCompleted and iconsUpdated are separate results with treeEtag between them. A sync that
// didn't complete still passes on its files, tag and error, so the receiver must read
// syncCompleted and not infer it from the presence of files.
cxcore::SyncResult SyncResult::toCore(const CXSyncResult& record) {
    return cxcore::SyncResult(convert(record.files), convert(record.syncCompleted),
                              convert(record.treeEtag), convert(record.iconsUpdated),
                              convert(record.error));
}

CXSyncResult SyncResult::fromCore(const cxcore::SyncResult& record) {
    return CXSyncResult(convert(record.files), convert(record.syncCompleted),
                        convert(record.treeEtag), convert(record.iconsUpdated),
                        convert(record.error));
}

// This record passes no error of its own; SyncResult has an error field, and the whole syncResult
// is converted as the first argument. The other four run onload successful, onload ignored,
// offload successful, offload ignored. Exchanging the onload and offload pairs could compile and
// would report each operation's outcome as the other's.
cxcore::SyncResultWithLoad SyncResultWithLoad::toCore(const CXSyncResultWithLoad& record) {
    return cxcore::SyncResultWithLoad(
        convert(record.syncResult), convert(record.onloadSuccessful), convert(record.onloadIgnored),
        convert(record.offloadSuccessful), convert(record.offloadIgnored));
}

CXSyncResultWithLoad SyncResultWithLoad::fromCore(const cxcore::SyncResultWithLoad& record) {
    return CXSyncResultWithLoad(convert(record.syncResult), convert(record.onloadSuccessful),
                                convert(record.onloadIgnored), convert(record.offloadSuccessful),
                                convert(record.offloadIgnored));
}

// icon is converted even when error is set, so an icon's presence alone doesn't show that the
// request succeeded.
cxcore::ThumbnailInfo ThumbnailInfo::toCore(const CXThumbnailInfo& record) {
    return cxcore::ThumbnailInfo(convert(record.id), convert(record.icon), convert(record.error));
}

CXThumbnailInfo ThumbnailInfo::fromCore(const cxcore::ThumbnailInfo& record) {
    return CXThumbnailInfo(convert(record.id), convert(record.icon), convert(record.error));
}

// The list field is thumbnails here, where the other list records in these converters use files.
cxcore::ThumbnailInfoList ThumbnailInfoList::toCore(const CXThumbnailInfoList& record) {
    return cxcore::ThumbnailInfoList(convert(record.thumbnails), convert(record.error));
}

CXThumbnailInfoList ThumbnailInfoList::fromCore(const cxcore::ThumbnailInfoList& record) {
    return CXThumbnailInfoList(convert(record.thumbnails), convert(record.error));
}

// Unlike most records here this one has no error field; only the enclosing list has one. isDeleted
// is passed on as a flag, so deleted nodes stay in the data and the receiver has to filter them if
// it doesn't want them.
cxcore::TreeMetadataNodeInfo TreeMetadataNodeInfo::toCore(const CXTreeMetadataNodeInfo& record) {
    return cxcore::TreeMetadataNodeInfo(convert(record.path), convert(record.id),
                                        convert(record.type), convert(record.size),
                                        convert(record.icon), convert(record.isDeleted));
}

CXTreeMetadataNodeInfo TreeMetadataNodeInfo::fromCore(const cxcore::TreeMetadataNodeInfo& record) {
    return CXTreeMetadataNodeInfo(convert(record.path), convert(record.id), convert(record.type),
                                  convert(record.size), convert(record.icon),
                                  convert(record.isDeleted));
}

cxcore::TreeMetadataNodeInfoList TreeMetadataNodeInfoList::toCore(
    const CXTreeMetadataNodeInfoList& record) {
    return cxcore::TreeMetadataNodeInfoList(convert(record.files), convert(record.error));
}

// Nodes keep whatever isDeleted value they came with, and no entry is removed by this method on
// account of it or of error.
CXTreeMetadataNodeInfoList TreeMetadataNodeInfoList::fromCore(
    const cxcore::TreeMetadataNodeInfoList& record) {
    return CXTreeMetadataNodeInfoList(convert(record.files), convert(record.error));
}

}  // namespace bridge
