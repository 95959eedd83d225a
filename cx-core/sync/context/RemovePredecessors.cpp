/*
 * Collects the cloud objects that a sync's local tasks made obsolete and deletes them in one call.
 * It first gathers the ids still referenced by the journal, the tree and the icons, then visits
 * the local tasks in order, adding new uploads to the kept ids and queuing old objects that are
 * not among them. Remote tasks are passed over. Both sets of ids come from URLs through the same
 * conversion, which makes them comparable.
 */
#include "context/RemovePredecessors.h"

#include <set>

#include "SyncLog.h"
#include "context/TreeMetadataApi.h"
#include "cxcs/Objects.h"
#include "cxexception/CxException.h"
#include "cxlog/Log.h"
#include "sync/CloudFileId.h"
#include "sync/journal/Journal.h"

namespace cxcore::sync {

namespace {

using CloudIds = std::set<cxuuid::CloudFileID>;

// Everything that still points at an object after the sync: the journal's file records, the
// tree's file nodes and the icons reference. A superseded object that another node shares, or
// that a record the journal lost track of still names, must survive.
CloudIds referencedObjects(const cxsync::journal::Journal& journal, const TreeMetadataApi& tree) {
    // The journal and the tree can name the same object; the set holds its id once.
    CloudIds kept;
    for (const auto& record : journal.get_file_records_below_path(cxfs::RelativePath())) {
        if (record.file_type == cxsync::NodeType::file && record.url) {
            kept.insert(cxsync::getCloudFileId(journal.lockerId(), *record.url));
        }
    }
    for (const auto& node : tree.getSyncTree()->allNodes()) {
        if (node.type == cxsync::NodeType::file && node.url) {
            kept.insert(cxsync::getCloudFileId(tree.lockerId(), *node.url));
        }
    }
    if (const auto icons = tree.getTreeIconsReference()) {
        kept.insert(cxsync::getCloudFileId(tree.lockerId(), icons->url));
    }
    return kept;
}

// Visitor with one overload per kind of local task. It carries state from task to task, so one
// instance has to serve the whole list.
class PredecessorWalk {
public:
    explicit PredecessorWalk(CloudIds kept) : m_kept(std::move(kept)) {}

    void operator()(const cxsync::AddLocalTaskPtr& task) {
        // An added file replaces nothing, so its upload is protected and nothing is queued.
        const auto upload = task->uploadInfo();
        if (task->file_info.isFile() && upload) {
            m_kept.insert(upload->file_id);
        }
    }

    void operator()(const cxsync::ModifyLocalTaskPtr& task) {
        const auto upload = task->uploadInfo();
        // Without a finished upload there is no replacement to rely on, so the earlier object is
        // left alone.
        if (!task->predecessor.url || !upload || !task->file_info.isFile()) {
            return;
        }
        m_kept.insert(upload->file_id);
        const auto previous = cxsync::getCloudFileId(task->locker_id, *task->predecessor.url);
        // When a file moves from object A to object B, B is kept and A is queued unless still
        // referenced. If the upload has the same id as the predecessor, the object is still the
        // current one and must stay.
        if (previous != upload->file_id) {
            deleteUnlessKept(previous);
        }
    }

    void operator()(const cxsync::RemoveLocalTaskPtr& task) {
        if (task->predecessor.file_type == cxsync::NodeType::directory) {
            // Removing a directory is one task for everything below it, so the objects are found
            // through its removed children. Those without a URL have no object to delete.
            for (const auto& child : task->removedChildren()) {
                if (child.url) {
                    deleteUnlessKept(cxsync::getCloudFileId(task->locker_id, *child.url));
                }
            }
        } else if (task->predecessor.file_type == cxsync::NodeType::file && task->predecessor.url) {
            deleteUnlessKept(cxsync::getCloudFileId(task->locker_id, *task->predecessor.url));
        }
    }

    const std::vector<cxuuid::CloudFileID>& toDelete() const { return m_toDelete; }

private:
    void deleteUnlessKept(const cxuuid::CloudFileID& id) {
        if (!m_kept.contains(id)) {
            m_toDelete.push_back(id);
        }
    }

    CloudIds m_kept;
    std::vector<cxuuid::CloudFileID> m_toDelete;
};

}  // namespace

void removePredecessors(const std::vector<TaskVariant>& tasks,
                        const std::shared_ptr<cxsync::journal::Journal>& journal,
                        const TreeMetadataApi& tree,
                        const std::shared_ptr<cxcs::CloudStorageApi>& cloudStorageApi) {
    PredecessorWalk walk(referencedObjects(*journal, tree));
    for (const auto& task : tasks) {
        if (const auto* local = std::get_if<cxsync::LocalTaskVariant>(&task)) {
            // The walk is passed as an lvalue, so std::visit works on this object and the ids it
            // gathers survive the loop.
            std::visit(walk, *local);
        }
    }
    const auto& ids = walk.toDelete();
    // Ends here without a request to cloud storage or a log entry when nothing was replaced.
    if (ids.empty()) {
        return;
    }
    try {
        cxcs::deleteObjects(ids, cloudStorageApi);
        cxlog::log(cxlog::Level::info, kSyncLog, "Removed successful '{}' cloud storage objects",
                   ids.size());
    } catch (const cxexception::CxException&) {
        cxlog::log(cxlog::Level::warning, kSyncLog, "Failed to remove {} cloud storage objects",
                   ids.size());
    }
}

}  // namespace cxcore::sync
