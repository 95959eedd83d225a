/*
 * Brings one local change (add, modify or remove) into the tree metadata and the delayed journal,
 * and turns paths back into remote update tasks. An add or modify first builds the tree node and
 * the journal record together from the task, so that both describe the same state. The tree is
 * changed first, the journal second, and the item on disk is stamped last. Modify and remove first
 * require that the journal still holds the predecessor the task was planned on. A result of false
 * means that the predecessor's nodes did not all go cleanly, although the journal has already
 * moved on.
 */
#include "sync/persist_to_tree_metadata/PersistToTreeMetadata.h"

#include <fmt/format.h>

#include <exception>
#include <optional>
#include <utility>

#include "cxfs/FileInfo.h"
#include "cxlog/Assert.h"
#include "cxlog/Log.h"
#include "sync/CxSyncException.h"
#include "sync/SyncLog.h"
#include "sync/common/LogId.h"
#include "sync/journal/DelayedJournal.h"
#include "sync/journal/Journal.h"
#include "sync/tree_metadata/TreeMetadata.h"
#include "sync/util/filesystem_helper/FilesystemHelper.h"

namespace cxsync {

namespace {

struct NodeAndRecord {
    TreeMetadataNode node;
    journal::FileRecord record;
};

[[noreturn]] void failPersist(SyncErrorType type, const BaseSyncTask& task,
                              std::string_view reason) {
    throw CxSyncException(
        type, fmt::format("Can not persist task '{}', because {}", task.toString(), reason));
}

// Compares inode and modification time as well as content, so a file that was replaced on disk by
// an identical copy no longer counts as the same record.
bool sameRecord(const journal::FileRecord& a, const journal::FileRecord& b) {
    return a.path == b.path && a.node_id == b.node_id && a.file_size == b.file_size &&
           a.inode == b.inode && a.mod_time == b.mod_time && a.file_type == b.file_type &&
           a.checksum == b.checksum && a.url == b.url;
}

// The journal's record must still be the one discovery saw.
void checkPredecessor(const BaseSyncTask& task, const journal::FileRecord& predecessor,
                      const journal::Journal& journal) {
    const auto current = journal.get_file_record(task.nodeId());
    if (!current || !sameRecord(*current, predecessor)) {
        failPersist(SyncErrorType::cxSyncPredecessorChanged, task, "predecessor changed");
    }
}

// Throws before anything is stored when a file lacks complete upload information or a checksum. A
// folder needs neither: its record gets size 0 and no checksum or url. The inode goes into the
// record only, because the node describes the cloud side.
template <typename TaskPtr>
NodeAndRecord makeNodeAndRecord(const TaskPtr& task) {
    const auto& info = task->file_info;
    if (info.isDirectory()) {
        return {
            TreeMetadataNode::createDirectory(task->path(), task->nodeId(), info.modTime, false),
            journal::FileRecord(task->path(), task->nodeId(), FileSize(0), info.localId,
                                info.modTime, NodeType::directory, std::nullopt, std::nullopt)};
    }
    const auto upload = task->uploadInfo();
    if (!upload || !upload->complete()) {
        failPersist(SyncErrorType::cxSyncUploadInfoNeeded, *task, "upload info is missing");
    }
    if (!task->checksum) {
        failPersist(SyncErrorType::cxSyncChecksumExpected, *task, "checksum is missing");
    }
    const RemoteUrl url(upload->file_id);
    return {TreeMetadataNode::createFile(task->path(), task->nodeId(), info.size, info.modTime,
                                         *task->checksum, url, *upload->file_key, false),
            journal::FileRecord::createFile(task->path(), task->nodeId(), info.size, info.localId,
                                            info.modTime, *task->checksum, url)};
}

// The new place of a changed item must be a live folder of the tree.
template <typename TaskPtr>
void checkParent(const TaskPtr& task, const TreeMetadata& tree) {
    const auto parentPath = task->path().parent();
    // An item directly in the locker folder, such as "a.txt", has an empty parent path and needs
    // no node above it.
    if (parentPath.empty()) {
        return;
    }
    const auto parent = tree.find(parentPath);
    if (!parent || parent->type != NodeType::directory || parent->isDeleted) {
        failPersist(SyncErrorType::cxSyncParentNotExistInTreeMetadata, *task,
                    "parent not exist in tree metadata object");
    }
}

// Stamps the cloud identity, unless the path now holds another item than the one scanned.
template <typename TaskPtr>
void updateVexoID(const TaskPtr& task) {
    // Tree and journal are already updated when this runs, so a failure here is logged and
    // swallowed; passing it on would report a persisted task as failed.
    try {
        // Only its inode and time are compared and kept: the attribute is read where it is
        // written.
        const auto current = cxfs::FileInfo::statusFromPath(task->file_info.path);
        // A different inode means that another item took the path after the scan, and stamping it
        // would give that item this node's identity.
        if (current.localId == task->file_info.localId) {
            cxsync::updateVexoID(task->file_info, cxfs::VexoID(task->locker_id, task->nodeId()),
                                 current.modTime);
        }
    } catch (const std::exception& e) {
        cxlog::log(cxlog::Level::warning, kSyncLog,
                   "VexoID of task '{}' could not be updated because '{}'.",
                   task->nodeId().toString(), errorKind(e));
        logPathOf(kSyncLog, task->nodeId().toString(), task->toString());
    }
}

// Removes the predecessor's node (with, for a folder, the nodes below it) from the tree where
// they still match the journal; only reads the journal. True when nothing of it is left.
bool remove(const journal::FileRecord& predecessor, const LocalTaskVariant& task,
            journal::DelayedJournal& journal, TreeMetadata& tree) {
    VEXO_ASSERT(!std::holds_alternative<AddLocalTaskPtr>(task));
    const auto found = tree.find(predecessor.path);
    if (!found) {
        return true;
    }
    if (predecessor.file_type == NodeType::file) {
        // A node that differs in any of these fields is no longer the state the journal recorded,
        // so it stays in the tree and the caller gets false.
        if (found->id == predecessor.node_id && found->path == predecessor.path &&
            found->type == predecessor.file_type && found->size == predecessor.file_size &&
            found->checksum == predecessor.checksum) {
            return tree.remove(*found);
        }
        return false;
    }
    VEXO_ASSERT(predecessor.file_type == NodeType::directory);
    if (found->id != predecessor.node_id || found->path != predecessor.path ||
        found->type != predecessor.file_type) {
        return false;
    }
    const auto* removal = std::get_if<RemoveLocalTaskPtr>(&task);
    std::size_t failures = 0;
    std::vector<journal::FileRecord> removedFiles;
    // Children go first, and one that does not match its record is kept and counted. With files a
    // and b, where only b's checksum differs from its record, a is removed, b stays, failures is
    // 1, and so the folder's node stays too and the result is false. The loop carries on after a
    // mismatch, so one changed child does not keep its siblings.
    for (const auto& child : tree.children(predecessor.path)) {
        const auto record = journal.get_file_record(child.path);
        if (!record || record->path != child.path || record->node_id != child.id ||
            record->file_type != child.type) {
            ++failures;
            continue;
        }
        if (record->file_type == NodeType::file &&
            (record->checksum != child.checksum || record->file_size != child.size)) {
            ++failures;
            continue;
        }
        if (!remove(*record, task, journal, tree)) {
            ++failures;
        }
        // Only a removal task collects the files below it; a modify passes through the same code
        // without reporting children.
        if (removal && record->file_type == NodeType::file) {
            removedFiles.push_back(*record);
        }
    }
    if (failures == 0 && !tree.remove(*found)) {
        ++failures;
    }
    if (removal) {
        (*removal)->addRemovedChildren(removedFiles);
    }
    return failures == 0;
}

bool persistAdd(const AddLocalTaskPtr& task, journal::DelayedJournal& journal, TreeMetadata& tree) {
    const auto [node, record] = makeNodeAndRecord(task);
    // The tree comes first: if it refuses the node by throwing, the journal gets no record of an
    // item the tree does not have.
    tree.add(node);
    journal.set_file_record(record);
    updateVexoID(task);
    return true;
}

bool persistModify(const ModifyLocalTaskPtr& task, journal::DelayedJournal& journal,
                   TreeMetadata& tree) {
    const auto& predecessor = task->predecessor;
    checkPredecessor(*task, predecessor, journal);
    const auto old = tree.find(predecessor.path);
    // Built before the first change, so that missing upload data or a missing checksum throws
    // while tree and journal are still untouched.
    const auto [node, record] = makeNodeAndRecord(task);
    if (node.type != predecessor.file_type) {
        failPersist(
            SyncErrorType::cxSyncPredecessorDifferentType, *task,
            fmt::format("predecessor '{}' has different file type", predecessor.toString()));
    }
    // Checked for a folder's move as well: below a file or a deleted folder the tree would break.
    checkParent(task, tree);

    const bool directories =
        task->file_info.isDirectory() && predecessor.file_type == NodeType::directory;
    // Also taken when the folder's path is unchanged and only its time or inode differs. The id
    // check makes sure that the node at the old path is the predecessor and not another item that
    // took its place.
    if (directories && old && old->id == predecessor.node_id) {
        // A folder that moved keeps its node; its subtree and the records below it follow.
        tree.move(predecessor.path, node);
        journal.write_atomically([&] {
            // Read before the delete, because these records are put back under the new path
            // afterwards. For a folder moved from "a" to "b", the record "a/x/f" gives the
            // relative part "x/f" and is stored again as "b/x/f". Running it all in one atomic
            // write keeps a failure halfway from losing the subtree's records.
            auto below = journal.get_file_records_below_path(predecessor.path);
            journal.delete_file_record(predecessor, true);
            for (auto& entry : below) {
                entry.path =
                    task->path() / cxfs::RelativePath::create(entry.path, predecessor.path);
            }
            // Starts from the old record, so the node id stays; only the path and the values read
            // from disk change.
            auto moved = predecessor;
            moved.path = task->path();
            moved.inode = task->file_info.localId;
            moved.mod_time = task->file_info.modTime;
            journal.set_file_record(moved);
            for (const auto& entry : below) {
                journal.set_file_record(entry);
            }
        });
        updateVexoID(task);
        return true;
    }
    // A folder gets here only when the tree no longer had its node at the old path. The result is
    // then false even if remove() finds nothing left and returns true, since the subtree could not
    // be moved along.
    const bool clean = !directories;
    // Has to run before the old record is deleted, because it checks the children against their
    // journal records.
    const bool removed = remove(predecessor, task, journal, tree);
    try {
        tree.add(node);
    } catch (...) {
        // The old node may already be gone from the tree, so its record must not outlive it when
        // the new node cannot be added.
        journal.delete_file_record(predecessor, true);
        throw;
    }
    // The old record and the new one change together.
    journal.write_atomically([&, &record = record] {
        // Delete before set: when only the content changed, both records share path and node id,
        // and a later delete could take the new record with it.
        journal.delete_file_record(predecessor, true);
        journal.set_file_record(record);
    });
    updateVexoID(task);
    return clean && removed;
}

bool persistRemove(const RemoveLocalTaskPtr& task, journal::DelayedJournal& journal,
                   TreeMetadata& tree) {
    const auto& predecessor = task->predecessor;
    checkPredecessor(*task, predecessor, journal);
    // Needs the journal's records of the children, so the delete below has to come after it; a
    // child without a record would count as a failure and keep its folder in the tree.
    const bool removed = remove(predecessor, task, journal, tree);
    // Deleted even when nodes stayed in the tree: they come back as remote updates.
    journal.delete_file_record(predecessor, true);
    return removed;
}

}  // namespace

bool persistToTreeMetadata(LocalTaskVariant task,
                           const std::shared_ptr<journal::DelayedJournal>& journal,
                           const std::shared_ptr<TreeMetadata>& tree) {
    cxlog::log(cxlog::Level::debug, kSyncLog, "Persist to tree metadata '{}'", toString(task));
    if (const auto* add = std::get_if<AddLocalTaskPtr>(&task)) {
        return persistAdd(*add, *journal, *tree);
    }
    if (const auto* modify = std::get_if<ModifyLocalTaskPtr>(&task)) {
        return persistModify(*modify, *journal, *tree);
    }
    VEXO_ASSERT(std::holds_alternative<RemoveLocalTaskPtr>(task));
    return persistRemove(std::get<RemoveLocalTaskPtr>(task), *journal, *tree);
}

std::vector<RemoteTaskVariant> rescheduleRemoteTasks(
    const std::set<cxfs::RelativePath>& paths, const std::shared_ptr<journal::Journal>& journal,
    const std::map<cxuuid::NodeID, TreeMetadataNode>& remoteSnapshot) {
    std::vector<RemoteTaskVariant> tasks;
    for (const auto& path : paths) {
        const auto record = journal->get_file_record(path);
        if (!record) {
            const auto id = logId(record);
            cxlog::log(cxlog::Level::warning, kSyncLog,
                       "Could not reschedule remote task '{}', because could not find file record",
                       id);
            logPathOf(kSyncLog, id, path.utf8());
            continue;
        }
        // Looked up by node id, not by path, so a node that has another path in the snapshot is
        // still found, and the task is built from the snapshot's node.
        const auto node = remoteSnapshot.find(record->node_id);
        if (node == remoteSnapshot.end()) {
            const auto id = logId(record);
            cxlog::log(cxlog::Level::warning, kSyncLog,
                       "Could not reschedule remote task '{}', because could not find tree node",
                       id);
            logPathOf(kSyncLog, id, path.utf8());
            continue;
        }
        tasks.emplace_back(UpdateRemoteTask::create(journal->lockerId(), node->second));
    }
    for (const auto& task : tasks) {
        cxlog::log(cxlog::Level::debug, kSyncLog, "Reschedule remote task detected: '{}'",
                   toString(task));
    }
    return tasks;
}

}  // namespace cxsync
