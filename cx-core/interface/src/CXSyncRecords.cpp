/*
 * Gives the sync, file, thumbnail and tree records their description texts. Outer records pass
 * their item lists to field(), which describes the elements one by one, so the text of a result
 * grows with the number of files in it: lists of records are not cut short. Enums appear as
 * numbers and flags as 1 or 0, so reading the text needs the enum values at hand.
 */
#include "cxinterface/CXSyncRecords.h"

#include "Description.h"

// With the numbering of cxcore::ActionType, action:3 stands for AddLocalTask; an empty optional
// error reads error:(null).
std::string CXFileInfo::description() const {
    return cxinterface::Description("CXFileInfo", this)
        .field("path", path)
        .field("id", id)
        .field("action", action)
        .field("error", error)
        .text();
}

std::string CXRevertFileInfo::description() const {
    return cxinterface::Description("CXRevertFileInfo", this)
        .field("path", path)
        .field("error", error)
        .text();
}

std::string CXForceRevertResult::description() const {
    return cxinterface::Description("CXForceRevertResult", this)
        .field("files", files)
        .field("error", error)
        .text();
}

std::string CXLoadEntry::description() const {
    return cxinterface::Description("CXLoadEntry", this)
        .field("nodeUuid", nodeUuid)
        .field("error", error)
        .text();
}

// With the numbering of the cxcore enums, type:1 with hidden:0 and pinState:2 is a file that is
// not hidden and is unpinned. A modTime held as CXDate loses its fraction of a second in the text,
// so two different times can look the same.
std::string CXLockerFileInfo::description() const {
    return cxinterface::Description("CXLockerFileInfo", this)
        .field("path", path)
        .field("localId", localId)
        .field("modTime", modTime)
        .field("type", type)
        .field("size", size)
        .field("hidden", hidden)
        .field("offloaded", offloaded)
        .field("pinState", pinState)
        .field("vexoId", vexoId)
        .field("error", error)
        .text();
}

std::string CXLockerFileInfoList::description() const {
    return cxinterface::Description("CXLockerFileInfoList", this)
        .field("files", files)
        .field("error", error)
        .text();
}

std::string CXSetPinStateResult::description() const {
    return cxinterface::Description("CXSetPinStateResult", this)
        .field("successful", successful)
        .field("ignored", ignored)
        .field("error", error)
        .text();
}

std::string CXSyncResult::description() const {
    return cxinterface::Description("CXSyncResult", this)
        .field("files", files)
        .field("syncCompleted", syncCompleted)
        .field("treeEtag", treeEtag)
        .field("iconsUpdated", iconsUpdated)
        .field("error", error)
        .text();
}

// A nested record is expanded in place, with its own class name, address and closing bracket,
// ahead of the four load lists.
std::string CXSyncResultWithLoad::description() const {
    return cxinterface::Description("CXSyncResultWithLoad", this)
        .field("syncResult", syncResult)
        .field("onloadSuccessful", onloadSuccessful)
        .field("onloadIgnored", onloadIgnored)
        .field("offloadSuccessful", offloadSuccessful)
        .field("offloadIgnored", offloadIgnored)
        .text();
}

// An icon held as bytes shows its full length but at most its first 32 bytes in hex.
std::string CXThumbnailInfo::description() const {
    return cxinterface::Description("CXThumbnailInfo", this)
        .field("id", id)
        .field("icon", icon)
        .field("error", error)
        .text();
}

std::string CXThumbnailInfoList::description() const {
    return cxinterface::Description("CXThumbnailInfoList", this)
        .field("thumbnails", thumbnails)
        .field("error", error)
        .text();
}

// Prints no error for the node; the description of the list does that.
std::string CXTreeMetadataNodeInfo::description() const {
    return cxinterface::Description("CXTreeMetadataNodeInfo", this)
        .field("path", path)
        .field("id", id)
        .field("type", type)
        .field("size", size)
        .field("icon", icon)
        .field("isDeleted", isDeleted)
        .text();
}

std::string CXTreeMetadataNodeInfoList::description() const {
    return cxinterface::Description("CXTreeMetadataNodeInfoList", this)
        .field("files", files)
        .field("error", error)
        .text();
}
