#pragma once

#include <QPointer>
#include <vector>

#include "uikit/support/Scheduler.h"

namespace uikit::testing {

// A scheduler whose time moves only when a test says so.
class FakeScheduler final : public Scheduler {
public:
    void schedule(std::chrono::milliseconds delay, QObject* context,
                  std::function<void()> task) override;

    // Moves time on and runs every task that has come due, in the order of its time.
    void advance(std::chrono::milliseconds by);
    std::size_t pending() const { return m_tasks.size(); }

private:
    struct Task {
        std::chrono::milliseconds due;
        QPointer<QObject> context;
        std::function<void()> run;
    };
    std::chrono::milliseconds m_now{0};
    std::vector<Task> m_tasks;
};

}  // namespace uikit::testing
