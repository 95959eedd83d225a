/*
 * Converts what the scheduler and the engine produce into the records handed to the application.
 * Completed and failed tasks both pass through fileOf, which reads path, id and action from
 * whichever task is held; the presence of an error tells the two apart. The remaining functions
 * convert load entries and identifiers between engine types and strings.
 */
#include "reconciler/SyncResults.h"

#include <algorithm>

#include "cxrecords/TransformSpan.h"
#include "reconciler/TaskUtils.h"

namespace cxcore::sync {

namespace {

FileInfo fileOf(const TaskVariant& task, std::optional<ErrorInfo> error) {
    return utils::visitTask(task, [&](const auto& held) {
        // Moving the captured error is fine because the visitor runs exactly once per call.
        return FileInfo(held.path().utf8(), held.nodeId().toString(), utils::actionType(held),
                        std::move(error));
    });
}

}  // namespace

SyncResult transformResults(const TaskResults& results, bool iconsUpdated, const ETag& etag) {
    SyncResult result({}, false, {}, false, std::nullopt);
    // With three completed tasks and one failed, this reserves four entries and the failed one
    // ends up last.
    result.files.reserve(results.completed.size() + results.errors.size());
    for (const auto& task : results.completed) {
        result.files.push_back(transformResult(task));
    }
    for (const auto& error : results.errors) {
        result.files.push_back(transformResult(error));
    }
    // Carried over from the scheduler's results, not derived from whether the error list is empty.
    result.syncCompleted = results.syncCompleted;
    result.iconsUpdated = iconsUpdated;
    result.treeEtag = etag.get();
    return result;
}

FileInfo transformResult(const TaskVariant& task) { return fileOf(task, std::nullopt); }

FileInfo transformResult(const TaskError& error) { return fileOf(error.task, error.error); }

ErrorInfo transformError(cxutil::ErrorInfo&& error) {
    return ErrorInfo(error.code, std::move(error.message));
}

LoadEntry transformLoadResult(cxsync::LoadEntry&& entry) {
    return LoadEntry(entry.nodeId.toString(), transformError(std::move(entry.error)));
}

std::vector<LoadEntry> transformLoadResults(std::vector<cxsync::LoadEntry>&& entries) {
    std::vector<LoadEntry> out;
    out.reserve(entries.size());
    for (auto& entry : entries) {
        out.push_back(transformLoadResult(std::move(entry)));
    }
    return out;
}

// Unlike the overload for entries, this one yields bare ids without errors, in the order given.
std::vector<std::string> transformLoadResults(std::span<const cxuuid::NodeID> ids) {
    return utils::transformSpan(ids, [](const cxuuid::NodeID& id) { return id.toString(); });
}

std::vector<cxuuid::NodeID> convertStringsToUuids(std::span<const std::string> texts) {
    auto ids = utils::transformSpan(
        texts, [](const std::string& text) { return cxuuid::NodeID::fromString(text); });
    // std::unique drops only neighbouring duplicates, so the sort must come first: B, A, B becomes
    // A, B, B and then A, B. Equality is judged on the parsed ids, not the texts, and positions no
    // longer match the input.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

}  // namespace cxcore::sync
