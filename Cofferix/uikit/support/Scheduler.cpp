/*
 * Hands each task to a single-shot Qt timer bound to its context; one scheduler, built on first
 * use, is shared.
 */
#include "uikit/support/Scheduler.h"

#include <QTimer>

namespace uikit {

void MainThreadScheduler::schedule(std::chrono::milliseconds delay, QObject* context,
                                   std::function<void()> task) {
    QTimer::singleShot(delay, context, std::move(task));
}

MainThreadScheduler& MainThreadScheduler::shared() {
    static MainThreadScheduler scheduler;
    return scheduler;
}

}  // namespace uikit
