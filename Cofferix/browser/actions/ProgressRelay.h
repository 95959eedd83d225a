#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "browser/actions/LoaderPresenting.h"

namespace cofferix {

// Joins one copy to its progress window: the window stores its sink and sets the cancel flag on
// the main thread, the copy reports and asks on its own thread. Shared (std::shared_ptr) by both.
class ProgressRelay : public std::enable_shared_from_this<ProgressRelay> {
public:
    // The window's side.
    LoaderPresenting::OnProgress onProgress();
    std::function<void()> onCancel();
    // The copy's side: forwarded to the stored sink, when there is one; the cancel flag.
    void report(double bytes) const;
    bool shouldCancel() const { return m_cancelled.load(); }

private:
    std::atomic<bool> m_cancelled{false};
    mutable std::mutex m_mutex;
    LoaderPresenting::ProgressSink m_sink;
};

}  // namespace cofferix
