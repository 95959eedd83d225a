#pragma once

#include <memory>
#include <vector>

#include "cxutils/ProgressListener.h"
#include "sync/tasks/TaskVariants.h"

namespace cxcore::sync {

// Connects the progress of a sync's file transfers to the application's listener: each task
// that concerns a file gets a per-file callback on its progress object, which reports to the
// listener on the thread of the transfer. Directories get none. Subscribe before the scheduler
// runs; the callbacks keep the listener alive as long as the tasks' progress objects live.
class ProgressSubscriber {
public:
    static std::shared_ptr<ProgressSubscriber> create(std::shared_ptr<ProgressListener> listener);
    explicit ProgressSubscriber(std::shared_ptr<ProgressListener> listener);

    void subscribeProgressListeners(const std::vector<cxsync::RemoteTaskVariant>& tasks) const;
    void subscribeProgressListeners(const std::vector<cxsync::LocalTaskVariant>& tasks) const;

    void subscribeOnReport(const std::shared_ptr<cxsync::UpdateRemoteTask>& task) const;
    void subscribeOnReport(const std::shared_ptr<cxsync::RemoveRemoteTask>& task) const;
    void subscribeOnReport(const std::shared_ptr<cxsync::AddLocalTask>& task) const;
    void subscribeOnReport(const std::shared_ptr<cxsync::ModifyLocalTask>& task) const;
    void subscribeOnReport(const std::shared_ptr<cxsync::RemoveLocalTask>& task) const;

private:
    template <typename Task>
    void attach(const Task& task) const;

    std::shared_ptr<ProgressListener> m_listener;
};

}  // namespace cxcore::sync
