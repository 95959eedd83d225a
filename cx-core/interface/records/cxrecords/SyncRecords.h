/*
 * Plain value types that carry results by composition: per-item records sit in vectors inside list
 * or result records, and SyncResultWithLoad wraps a whole SyncResult. Each struct declares one
 * constructor that takes every field and moves strings, vectors and records into place, so there
 * is no default construction and no half-filled record. Errors can appear at two levels, on an
 * item and on the record around it, and nothing here links the two: a reader has to look at both.
 * The constructors check nothing, so any combination of values can be built.
 */
#pragma once

// Results of the sync and file operations. A record that describes one item carries its own
// error, so one failed item does not fail the whole operation.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cxrecords/ErrorInfo.h"
#include "cxrecords/ProgressReport.h"
#include "cxrecords/RecordTypes.h"
#include "cxrecords/VexoId.h"

namespace cxcore {

// The kind of a file-system entry, numbered as the interface numbers it.
enum class FileType : std::int32_t {
    directory = 0,
    file = 1,
    symlink = 2,
    unsupported = 3,
};

// Where a file's content should live, numbered as the interface numbers it.
enum class VexoPinState : std::int32_t {
    unspecified = 0,
    pinned = 1,
    unpinned = 2,
};

// In path(std::move(path)) the outer name is the member and the inner one the parameter. Code
// added to a constructor body would see the moved-from parameter under that name, not the member.
struct FileInfo {
    FileInfo(std::string path, std::string id, ActionType action, std::optional<ErrorInfo> error)
        : path(std::move(path)), id(std::move(id)), action(action), error(std::move(error)) {}

    std::string path;
    std::string id;
    ActionType action;
    std::optional<ErrorInfo> error;
};

struct RevertFileInfo {
    RevertFileInfo(std::string path, std::optional<ErrorInfo> error)
        : path(std::move(path)), error(std::move(error)) {}

    std::string path;
    std::optional<ErrorInfo> error;
};

struct ForceRevertResult {
    ForceRevertResult(std::vector<RevertFileInfo> files, std::optional<ErrorInfo> error)
        : files(std::move(files)), error(std::move(error)) {}

    std::vector<RevertFileInfo> files;
    std::optional<ErrorInfo> error;
};

// The error is not optional here, unlike in FileInfo: an entry cannot be built without one, so a
// list of entries pairs each id with its reason.
struct LoadEntry {
    LoadEntry(std::string nodeUuid, ErrorInfo error)
        : nodeUuid(std::move(nodeUuid)), error(std::move(error)) {}

    std::string nodeUuid;
    ErrorInfo error;
};

struct LockerFileInfo {
    LockerFileInfo(std::string path, std::int64_t localId, TimePoint modTime, FileType type,
                   std::int64_t size, bool hidden, bool offloaded, VexoPinState pinState,
                   std::optional<VexoId> vexoId, std::optional<ErrorInfo> error)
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

    std::string path;
    std::int64_t localId;
    // Microseconds since the epoch in UTC: a count of 1500000 is 1970-01-01 00:00:01.5.
    TimePoint modTime;
    FileType type;
    std::int64_t size;
    bool hidden;
    bool offloaded;
    VexoPinState pinState;
    // VexoId has no default constructor, so absence is expressed by the empty optional and not by
    // empty ids.
    std::optional<VexoId> vexoId;
    std::optional<ErrorInfo> error;
};

struct LockerFileInfoList {
    LockerFileInfoList(std::vector<LockerFileInfo> files, std::optional<ErrorInfo> error)
        : files(std::move(files)), error(std::move(error)) {}

    std::vector<LockerFileInfo> files;
    std::optional<ErrorInfo> error;
};

// Successful entries are bare texts while ignored ones carry an error; the constructor does not
// check that an entry stands in only one of the lists.
struct SetPinStateResult {
    SetPinStateResult(std::vector<std::string> successful, std::vector<LoadEntry> ignored,
                      std::optional<ErrorInfo> error)
        : successful(std::move(successful)), ignored(std::move(ignored)), error(std::move(error)) {}

    std::vector<std::string> successful;
    std::vector<LoadEntry> ignored;
    std::optional<ErrorInfo> error;
};

struct SyncResult {
    SyncResult(std::vector<FileInfo> files, bool syncCompleted, std::string treeEtag,
               bool iconsUpdated, std::optional<ErrorInfo> error)
        : files(std::move(files)),
          syncCompleted(syncCompleted),
          treeEtag(std::move(treeEtag)),
          iconsUpdated(iconsUpdated),
          error(std::move(error)) {}

    std::vector<FileInfo> files;
    // Taken as given, not derived from files or error, so true alone does not prove that every
    // item's error is empty.
    bool syncCompleted;
    std::string treeEtag;
    bool iconsUpdated;
    std::optional<ErrorInfo> error;
};

// It has no error field of its own: the overall error is the one inside syncResult, and the two
// ignored lists carry one for each entry.
struct SyncResultWithLoad {
    SyncResultWithLoad(SyncResult syncResult, std::vector<std::string> onloadSuccessful,
                       std::vector<LoadEntry> onloadIgnored,
                       std::vector<std::string> offloadSuccessful,
                       std::vector<LoadEntry> offloadIgnored)
        : syncResult(std::move(syncResult)),
          onloadSuccessful(std::move(onloadSuccessful)),
          onloadIgnored(std::move(onloadIgnored)),
          offloadSuccessful(std::move(offloadSuccessful)),
          offloadIgnored(std::move(offloadIgnored)) {}

    SyncResult syncResult;
    std::vector<std::string> onloadSuccessful;
    std::vector<LoadEntry> onloadIgnored;
    std::vector<std::string> offloadSuccessful;
    std::vector<LoadEntry> offloadIgnored;
};

struct ThumbnailInfo {
    ThumbnailInfo(std::string id, std::optional<std::vector<std::uint8_t>> icon,
                  std::optional<ErrorInfo> error)
        : id(std::move(id)), icon(std::move(icon)), error(std::move(error)) {}

    std::string id;
    // No icon and an icon of zero bytes are different values; test the optional before reading the
    // bytes.
    std::optional<std::vector<std::uint8_t>> icon;
    std::optional<ErrorInfo> error;
};

struct ThumbnailInfoList {
    ThumbnailInfoList(std::vector<ThumbnailInfo> thumbnails, std::optional<ErrorInfo> error)
        : thumbnails(std::move(thumbnails)), error(std::move(error)) {}

    std::vector<ThumbnailInfo> thumbnails;
    std::optional<ErrorInfo> error;
};

// Carries no error per node, so only the list around it can report a failure.
struct TreeMetadataNodeInfo {
    TreeMetadataNodeInfo(std::string path, std::string id, FileType type, std::int64_t size,
                         std::optional<std::vector<std::uint8_t>> icon, bool isDeleted)
        : path(std::move(path)),
          id(std::move(id)),
          type(type),
          size(size),
          icon(std::move(icon)),
          isDeleted(isDeleted) {}

    std::string path;
    std::string id;
    FileType type;
    std::int64_t size;
    std::optional<std::vector<std::uint8_t>> icon;
    bool isDeleted;
};

struct TreeMetadataNodeInfoList {
    TreeMetadataNodeInfoList(std::vector<TreeMetadataNodeInfo> files,
                             std::optional<ErrorInfo> error)
        : files(std::move(files)), error(std::move(error)) {}

    std::vector<TreeMetadataNodeInfo> files;
    std::optional<ErrorInfo> error;
};

}  // namespace cxcore
