/*
 * Plans a sync by comparing the remote node map with the journal and then scanning the locker
 * folder. The order is fixed: remote discovery yields the paths its tasks touch, and local
 * discovery needs the full set to leave them alone. Pin-state requests found by the local scan
 * come last and are turned into further remote tasks.
 */
#include "sync/discovery/remote_discovery/RemoteDiscovery.h"

#include <SQLiteCpp/Exception.h>
#include <fmt/format.h>

#include <map>
#include <optional>
#include <string>

#include "cxlog/Log.h"
#include "sync/CxSyncException.h"
#include "sync/ExecutionTimer.h"
#include "sync/SyncLog.h"
#include "sync/discovery/local/DiscoverLocalUpdates.h"
#include "sync/journal/Journal.h"
#include "sync/persist_to_tree_metadata/PersistToTreeMetadata.h"

namespace cxsync {

namespace {

// The path is compared as well, so a node that was only moved or renamed counts as changed even
// with the same checksum and size.
bool unchanged(const journal::FileRecord& record, const TreeMetadataNode& node) {
    return record.mod_time == node.modtime && record.file_type == node.type &&
           record.file_size == node.size && record.node_id == node.id &&
           record.checksum == node.checksum && record.url == node.url && record.path == node.path;
}

void addTaskToTouchedFiles(std::set<cxfs::RelativePath>& touched, const RemoteTaskVariant& task,
                           const std::optional<journal::FileRecord>& record) {
    // A move touches two places: for a node recorded at docs/a and now at docs/b, both paths go
    // in, so the local scan does not take the old one for a local change.
    touched.insert(std::visit([](const auto& t) { return t->path(); }, task));
    if (record) {
        touched.insert(record->path);
    }
}

RemoteUpdates discover(const journal::Journal& journal, const RemoteNodeMap& remoteNodes) {
    RemoteUpdates result;
    // The whole journal in one query, looked up by node here: one query per remote node costs
    // more than the comparison itself. Of several rows with one node (which no sync writes), the
    // first in path order stands for it.
    auto records = journal.get_file_records_below_path(cxfs::RelativePath());
    std::map<cxuuid::NodeID, const journal::FileRecord*> byNode;
    for (const auto& record : records) {
        // emplace keeps an existing key, which is what lets the first row win. The pointers refer
        // into `records`, which must not grow or be reordered while the map is in use.
        byNode.emplace(record.node_id, &record);
    }
    std::set<cxuuid::NodeID> seen;
    for (const auto& [id, node] : remoteNodes) {
        // Marked before the comparison, so that an unchanged node, skipped below, is not taken for
        // a removed one later.
        seen.insert(node.id);
        std::optional<journal::FileRecord> record;
        if (const auto found = byNode.find(node.id); found != byNode.end()) {
            if (unchanged(*found->second, node)) {
                continue;
            }
            record = *found->second;
        }
        result.tasks.emplace_back(UpdateRemoteTask::create(journal.lockerId(), node));
        addTaskToTouchedFiles(result.touchedPaths, result.tasks.back(), record);
    }
    // The next loop moves records out, which would leave these pointers on emptied objects.
    byNode.clear();
    for (auto& record : records) {
        // The insertion does two jobs: it skips nodes that exist remotely, and it lets only the
        // first of several rows with one absent node produce a removal.
        if (!seen.insert(record.node_id).second) {
            continue;
        }
        // The path has to be taken first, as the next statement moves the record away.
        result.touchedPaths.insert(record.path);
        result.tasks.emplace_back(RemoveRemoteTask::create(journal.lockerId(), std::move(record)));
    }
    return result;
}

}  // namespace

RemoteUpdates discoverRemoteUpdates(const std::shared_ptr<journal::Journal>& journal,
                                    const RemoteNodeMap& remoteNodes) {
    ExecutionTimer timer("remote change detection");
    RemoteUpdates result;
    // Only SQLite's own errors are translated into the sync error; the partly filled result is
    // then discarded.
    try {
        result = discover(*journal, remoteNodes);
    } catch (const SQLite::Exception& error) {
        throw CxSyncException(
            SyncErrorType::cxSyncUnableToGetFileRecordsFromSQLDatabase,
            fmt::format("Can't get file records from SQL database: '{}'", error.what()));
    }
    for (const auto& task : result.tasks) {
        cxlog::log(cxlog::Level::debug, kSyncLog, "Remote task detected: '{}'", toString(task));
    }
    return result;
}

Updates discoverUpdates(const cxfs::AbsolutePath& lockerFolder,
                        const std::shared_ptr<journal::Journal>& journal,
                        const RemoteNodeMap& remoteNodes) {
    ExecutionTimer timer("update discovery");
    auto remote = discoverRemoteUpdates(journal, remoteNodes);
    auto [localTasks, pinStatePaths, complete] =
        discoverLocalUpdates(lockerFolder, remote.touchedPaths, journal).get();
    // checkPinState leaves touched paths out, so a path that already has a remote task is not
    // scheduled a second time through it.
    if (!pinStatePaths.empty()) {
        auto rescheduled = rescheduleRemoteTasks(pinStatePaths, journal, remoteNodes);
        remote.tasks.insert(remote.tasks.end(), std::make_move_iterator(rescheduled.begin()),
                            std::make_move_iterator(rescheduled.end()));
    }
    return Updates{std::move(remote.tasks), std::move(localTasks), complete};
}

}  // namespace cxsync
