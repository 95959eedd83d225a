#include "sync/discovery/remote_discovery/RemoteDiscovery.h"

#include <SQLiteCpp/Exception.h>
#include <fmt/format.h>

#include <optional>
#include <string>

#include "cxlog/Log.h"
#include "sync/CxSyncException.h"
#include "sync/ExecutionTimer.h"
#include "sync/discovery/local/DiscoverLocalUpdates.h"
#include "sync/journal/Journal.h"
#include "sync/persist_to_tree_metadata/PersistToTreeMetadata.h"

namespace cxsync {

namespace {

constexpr std::string_view kLog = "sync";

bool unchanged(const journal::FileRecord& record, const TreeMetadataNode& node) {
    return record.mod_time == node.modtime && record.file_type == node.type &&
           record.file_size == node.size && record.node_id == node.id &&
           record.checksum == node.checksum && record.url == node.url && record.path == node.path;
}

void addTaskToTouchedFiles(std::set<cxfs::RelativePath>& touched, const RemoteTaskVariant& task,
                           const std::optional<journal::FileRecord>& record) {
    touched.insert(std::visit([](const auto& t) { return t->path(); }, task));
    if (record) {
        touched.insert(record->path);
    }
}

RemoteUpdates discover(const journal::Journal& journal, const RemoteNodeMap& remoteNodes) {
    RemoteUpdates result;
    std::set<cxuuid::NodeID> seen;
    for (const auto& [id, node] : remoteNodes) {
        seen.insert(node.id);
        const auto record = journal.get_file_record(node.id);
        if (record && unchanged(*record, node)) {
            continue;
        }
        result.tasks.emplace_back(UpdateRemoteTask::create(journal.lockerId(), node));
        addTaskToTouchedFiles(result.touchedPaths, result.tasks.back(), record);
    }
    for (auto& record : journal.get_file_records_below_path(cxfs::RelativePath())) {
        if (!seen.insert(record.node_id).second) {
            continue;
        }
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
    try {
        result = discover(*journal, remoteNodes);
    } catch (const SQLite::Exception& error) {
        throw CxSyncException(
            SyncErrorType::cxSyncUnableToGetFileRecordsFromSQLDatabase,
            fmt::format("Can't get file records from SQL database: '{}'", error.what()));
    }
    for (const auto& task : result.tasks) {
        cxlog::log(cxlog::Level::debug, kLog, "Remote task detected: '{}'", toString(task));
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
    if (!pinStatePaths.empty()) {
        auto rescheduled = rescheduleRemoteTasks(pinStatePaths, journal, remoteNodes);
        remote.tasks.insert(remote.tasks.end(), std::make_move_iterator(rescheduled.begin()),
                            std::make_move_iterator(rescheduled.end()));
    }
    return Updates{std::move(remote.tasks), std::move(localTasks), complete};
}

}  // namespace cxsync
