/*
 * Walks a sync's remote or local task list, skips the entries that are not files, and visits each
 * remaining variant so that overload resolution picks the subscribeOnReport for the task type it
 * holds. Those overloads all end in attach, which builds a callback from the task's values and
 * hangs it on the task's progress object. The listener pointer is the one piece of state, and each
 * callback is given it.
 */
#include "progress/ProgressSubscriber.h"

#include "cxutils/ProgressCallback.h"
#include "reconciler/TaskUtils.h"

namespace cxcore::sync {

namespace {

template <typename Variant>
void subscribeFiles(const ProgressSubscriber& subscriber, const std::vector<Variant>& tasks) {
    for (const auto& task : tasks) {
        if (utils::isFile(task)) {
            // The variant holds a shared_ptr, which is passed on as it is; a new task type in
            // either variant does not compile until it has its own subscribeOnReport overload.
            std::visit([&](const auto& held) { subscriber.subscribeOnReport(held); }, task);
        }
    }
}

}  // namespace

std::shared_ptr<ProgressSubscriber> ProgressSubscriber::create(
    std::shared_ptr<ProgressListener> listener) {
    return std::make_shared<ProgressSubscriber>(std::move(listener));
}

ProgressSubscriber::ProgressSubscriber(std::shared_ptr<ProgressListener> listener)
    : m_listener(std::move(listener)) {}

void ProgressSubscriber::subscribeProgressListeners(
    const std::vector<cxsync::RemoteTaskVariant>& tasks) const {
    subscribeFiles(*this, tasks);
}

void ProgressSubscriber::subscribeProgressListeners(
    const std::vector<cxsync::LocalTaskVariant>& tasks) const {
    subscribeFiles(*this, tasks);
}

// Path, id, size and action are read here, at subscription, not when progress is reported. The
// file check sits in subscribeFiles, so a direct call of subscribeOnReport attaches without it.
template <typename Task>
void ProgressSubscriber::attach(const Task& task) const {
    const auto progress = task.progress;
    // The handle is dropped: the callback stays for the life of the progress object.
    progress->attach(utils::ProgressCallback(task.path().utf8(), task.nodeId().toString(),
                                             utils::fileSize(task), utils::actionType(task),
                                             m_listener));
}

void ProgressSubscriber::subscribeOnReport(
    const std::shared_ptr<cxsync::UpdateRemoteTask>& task) const {
    attach(*task);
}
void ProgressSubscriber::subscribeOnReport(
    const std::shared_ptr<cxsync::RemoveRemoteTask>& task) const {
    attach(*task);
}
void ProgressSubscriber::subscribeOnReport(const std::shared_ptr<cxsync::AddLocalTask>& task) const {
    attach(*task);
}
void ProgressSubscriber::subscribeOnReport(
    const std::shared_ptr<cxsync::ModifyLocalTask>& task) const {
    attach(*task);
}
void ProgressSubscriber::subscribeOnReport(
    const std::shared_ptr<cxsync::RemoveLocalTask>& task) const {
    attach(*task);
}

}  // namespace cxcore::sync
