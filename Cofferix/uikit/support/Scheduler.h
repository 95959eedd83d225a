#pragma once

#include <chrono>
#include <functional>

class QObject;

namespace uikit {

// Runs a task later on the main thread. The task is dropped when `context` is destroyed first.
// Widgets take it as a seam so tests can drive time with a fake instead of waiting.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    virtual void schedule(std::chrono::milliseconds delay, QObject* context,
                          std::function<void()> task) = 0;
};

// The real one: a single-shot timer on the Qt event loop.
class MainThreadScheduler final : public Scheduler {
public:
    void schedule(std::chrono::milliseconds delay, QObject* context,
                  std::function<void()> task) override;

    static MainThreadScheduler& shared();
};

}  // namespace uikit
