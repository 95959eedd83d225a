#include "sync/persist_to_tree_metadata/PersistToTreeMetadata.h"

#include "cxlog/Log.h"
#include "sync/journal/Journal.h"

namespace cxsync {

namespace {
constexpr std::string_view kLog = "sync";
}  // namespace

std::vector<RemoteTaskVariant> rescheduleRemoteTasks(
    const std::set<cxfs::RelativePath>& paths, const std::shared_ptr<journal::Journal>& journal,
    const std::map<cxuuid::NodeID, TreeMetadataNode>& remoteSnapshot) {
    std::vector<RemoteTaskVariant> tasks;
    for (const auto& path : paths) {
        const auto record = journal->get_file_record(path);
        if (!record) {
            cxlog::log(cxlog::Level::warning, kLog,
                       "Could not reschedule remote task '{}', because could not find file record",
                       path);
            continue;
        }
        const auto node = remoteSnapshot.find(record->node_id);
        if (node == remoteSnapshot.end()) {
            cxlog::log(cxlog::Level::warning, kLog,
                       "Could not reschedule remote task '{}', because could not find tree node",
                       path);
            continue;
        }
        tasks.emplace_back(UpdateRemoteTask::create(journal->lockerId(), node->second));
    }
    for (const auto& task : tasks) {
        cxlog::log(cxlog::Level::debug, kLog, "Reschedule remote task detected: '{}'",
                   toString(task));
    }
    return tasks;
}

}  // namespace cxsync
