/*
 * Carries the outcome of the sync, revert, pin-state, thumbnail and tree operations to the
 * application as plain value records. Each constructor takes its arguments by value and moves them
 * into public fields, so a record owns its texts, lists and nested records. Lists nest item
 * records, and an error can sit at both levels: one for the operation and one for the single item,
 * so a caller looks at both. Nothing is checked on construction; a record holds exactly what its
 * maker passed in.
 */
#pragma once

// Results of the sync and file operations. A record that describes one item carries its own
// error, so one failed item does not fail the whole operation.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cxinterface/CXDate.h"
#include "cxinterface/CXErrorInfo.h"
#include "cxinterface/CXProgressReport.h"
#include "cxinterface/CXVexoId.h"

// The kind of a file-system entry. Other values pass the conversions unchanged.
enum class CXFileType : std::int64_t {
    // The numbers are fixed because values cross the conversions by number and not by name, so a
    // new kind takes a new number and the old ones stay. A switch over this type needs a path for
    // numbers outside 0 to 3.
    directory = 0,
    file = 1,
    symlink = 2,
    unsupported = 3,
};

// Where a file's content should live. Other values pass the conversions unchanged.
enum class CXVexoPinState : std::int64_t {
    // Zero means that no wish is stated, which differs from unpinned; a value-initialised
    // CXVexoPinState{} is therefore unspecified.
    unspecified = 0,
    pinned = 1,
    unpinned = 2,
};

// One entry of CXSyncResult::files. Without an error, no failure was recorded for this item,
// whatever the error of the whole run says.
struct CXFileInfo {
    // In the initialisers the parameter hides the field of the same name, so std::move(path)
    // empties the parameter and fills the field. The other records here use the same pattern.
    CXFileInfo(std::string path, std::string id, CXActionType action,
               std::optional<CXErrorInfo> error)
        : path(std::move(path)), id(std::move(id)), action(action), error(std::move(error)) {}

    std::string description() const;

    std::string path;
    std::string id;
    CXActionType action;
    std::optional<CXErrorInfo> error;
};

struct CXRevertFileInfo {
    CXRevertFileInfo(std::string path, std::optional<CXErrorInfo> error)
        : path(std::move(path)), error(std::move(error)) {}

    std::string description() const;

    std::string path;
    std::optional<CXErrorInfo> error;
};

struct CXForceRevertResult {
    CXForceRevertResult(std::vector<CXRevertFileInfo> files, std::optional<CXErrorInfo> error)
        : files(std::move(files)), error(std::move(error)) {}

    std::string description() const;

    std::vector<CXRevertFileInfo> files;
    std::optional<CXErrorInfo> error;
};

// A node that was passed over, with the reason. The error is not optional, so an entry cannot be
// made without one.
struct CXLoadEntry {
    CXLoadEntry(std::string nodeUuid, CXErrorInfo error)
        : nodeUuid(std::move(nodeUuid)), error(std::move(error)) {}

    std::string description() const;

    std::string nodeUuid;
    CXErrorInfo error;
};

// hidden and offloaded are neighbouring bools, so a call that swaps them still compiles; check the
// argument order when the list changes.
struct CXLockerFileInfo {
    CXLockerFileInfo(std::string path, std::int64_t localId, CXDate modTime, CXFileType type,
                     std::int64_t size, bool hidden, bool offloaded, CXVexoPinState pinState,
                     std::optional<CXVexoId> vexoId, std::optional<CXErrorInfo> error)
        : path(std::move(path)),
          localId(localId),
          modTime(modTime),
          type(type),
          size(size),
          hidden(hidden),
          offloaded(offloaded),
          pinState(pinState),
          vexoId(std::move(vexoId)),
          error(std::move(error)) {}

    std::string description() const;

    std::string path;
    std::int64_t localId;
    CXDate modTime;
    CXFileType type;
    std::int64_t size;
    bool hidden;
    bool offloaded;
    CXVexoPinState pinState;
    // Empty when the file has no cloud identity; test it before reading the ids.
    std::optional<CXVexoId> vexoId;
    std::optional<CXErrorInfo> error;
};

struct CXLockerFileInfoList {
    CXLockerFileInfoList(std::vector<CXLockerFileInfo> files, std::optional<CXErrorInfo> error)
        : files(std::move(files)), error(std::move(error)) {}

    std::string description() const;

    std::vector<CXLockerFileInfo> files;
    std::optional<CXErrorInfo> error;
};

// A node that worked is a bare text in successful, while one that was skipped is an entry with its
// own error in ignored. The outer error speaks for the request as a whole.
struct CXSetPinStateResult {
    CXSetPinStateResult(std::vector<std::string> successful, std::vector<CXLoadEntry> ignored,
                        std::optional<CXErrorInfo> error)
        : successful(std::move(successful)), ignored(std::move(ignored)), error(std::move(error)) {}

    std::string description() const;

    std::vector<std::string> successful;
    std::vector<CXLoadEntry> ignored;
    std::optional<CXErrorInfo> error;
};

// Nothing ties syncCompleted to error or to the errors inside files, so a caller reads all three
// and does not derive one from another.
struct CXSyncResult {
    CXSyncResult(std::vector<CXFileInfo> files, bool syncCompleted, std::string treeEtag,
                 bool iconsUpdated, std::optional<CXErrorInfo> error)
        : files(std::move(files)),
          syncCompleted(syncCompleted),
          treeEtag(std::move(treeEtag)),
          iconsUpdated(iconsUpdated),
          error(std::move(error)) {}

    std::string description() const;

    std::vector<CXFileInfo> files;
    bool syncCompleted;
    std::string treeEtag;
    bool iconsUpdated;
    std::optional<CXErrorInfo> error;
};

// Has no error of its own: the run's error is syncResult.error. The onload and offload lists have
// the same types, so exchanged arguments would compile and report downloads as evictions.
struct CXSyncResultWithLoad {
    CXSyncResultWithLoad(CXSyncResult syncResult, std::vector<std::string> onloadSuccessful,
                         std::vector<CXLoadEntry> onloadIgnored,
                         std::vector<std::string> offloadSuccessful,
                         std::vector<CXLoadEntry> offloadIgnored)
        : syncResult(std::move(syncResult)),
          onloadSuccessful(std::move(onloadSuccessful)),
          onloadIgnored(std::move(onloadIgnored)),
          offloadSuccessful(std::move(offloadSuccessful)),
          offloadIgnored(std::move(offloadIgnored)) {}

    std::string description() const;

    CXSyncResult syncResult;
    std::vector<std::string> onloadSuccessful;
    std::vector<CXLoadEntry> onloadIgnored;
    std::vector<std::string> offloadSuccessful;
    std::vector<CXLoadEntry> offloadIgnored;
};

struct CXThumbnailInfo {
    CXThumbnailInfo(std::string id, std::optional<std::vector<std::uint8_t>> icon,
                    std::optional<CXErrorInfo> error)
        : id(std::move(id)), icon(std::move(icon)), error(std::move(error)) {}

    std::string description() const;

    std::string id;
    // No value and an empty byte list are two different states; test the optional first, then the
    // size.
    std::optional<std::vector<std::uint8_t>> icon;
    std::optional<CXErrorInfo> error;
};

struct CXThumbnailInfoList {
    CXThumbnailInfoList(std::vector<CXThumbnailInfo> thumbnails, std::optional<CXErrorInfo> error)
        : thumbnails(std::move(thumbnails)), error(std::move(error)) {}

    std::string description() const;

    std::vector<CXThumbnailInfo> thumbnails;
    std::optional<CXErrorInfo> error;
};

// Unlike the other item records it has no error field, so a failure can be told only through the
// error of CXTreeMetadataNodeInfoList.
struct CXTreeMetadataNodeInfo {
    CXTreeMetadataNodeInfo(std::string path, std::string id, CXFileType type, std::int64_t size,
                           std::optional<std::vector<std::uint8_t>> icon, bool isDeleted)
        : path(std::move(path)),
          id(std::move(id)),
          type(type),
          size(size),
          icon(std::move(icon)),
          isDeleted(isDeleted) {}

    std::string description() const;

    std::string path;
    std::string id;
    CXFileType type;
    std::int64_t size;
    std::optional<std::vector<std::uint8_t>> icon;
    bool isDeleted;
};

struct CXTreeMetadataNodeInfoList {
    CXTreeMetadataNodeInfoList(std::vector<CXTreeMetadataNodeInfo> files,
                               std::optional<CXErrorInfo> error)
        : files(std::move(files)), error(std::move(error)) {}

    std::string description() const;

    std::vector<CXTreeMetadataNodeInfo> files;
    std::optional<CXErrorInfo> error;
};
