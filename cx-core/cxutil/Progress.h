#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "cxutil/SparseQueue.h"

namespace cxutil {

// How far a piece of work has come, as a tree: a tracker hands shares of its total to child
// trackers, and a child's fraction, weighted by its share, flows up into the parent.
//
// Thread-safe. Observers run on the reporting thread with that tracker's lock held (and its
// ancestors' locks for forwarded progress), so a callback must not call locking operations of
// the same tracker. Locks are taken child before parent. Errors are std::runtime_error with
// the texts "already initialized", "not initialized" and "to much split".
class Progress {
public:
    using Callback = std::function<void(double)>;
    struct Observer {
        std::uint64_t handle;
        Callback callback;
    };

    // Trackers are used through shared ownership; a plain one cannot forward to a parent.
    static std::shared_ptr<Progress> create();
    Progress() = default;
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void init(std::uint64_t total);
    // A child that carries share units of this tracker's total; not initialised.
    std::shared_ptr<Progress> split(std::uint64_t share);
    // A child that counts in this tracker's units.
    std::shared_ptr<Progress> splitAndInitialize(std::uint64_t share);

    // Raises the amount done to the value; a smaller value changes nothing and notifies nobody.
    void update(std::uint64_t done);
    void advance(std::uint64_t amount);
    void dadvance(double amount);
    // Marks everything done (observers get 1) and releases the children.
    void finish();
    // Releases the children and starts over at 0; the total and the shares handed out stay.
    void restart();
    // As restart, and the tracker may be initialised again.
    void reset();

    // 0 before init, then done / total capped at 1 (1 for a total of 0). Takes no lock.
    double proportionDone() const;
    bool isFinished() const;
    bool isInitialized() const;

    std::uint64_t attach(Callback callback);
    // Removes every observer registered under the handle; handles are never reused.
    void detach(std::uint64_t handle);

private:
    // Children are held weakly: each child already holds its parent through its forwarding
    // observer, and a strong link back would keep every unfinished tree alive for good.
    struct Child {
        std::uint64_t handle;
        std::weak_ptr<Progress> child;
    };

    void startOver(bool keepInitialised);
    void updateLockFree(double value);
    void registerChildLockFree(const std::shared_ptr<Progress>& child, std::uint64_t share);
    SparseQueue<Child> takeChildrenLockFree();
    static void detachChildren(SparseQueue<Child>& children);
    void notify(double value);
    std::uint64_t nextHandle();
    void throwIfCanNotBeSplit(std::uint64_t share) const;
    void throwIfNotInitialized() const;
    double fraction() const;

    mutable std::mutex m_lock;
    std::weak_ptr<Progress> m_self;
    std::atomic<std::uint64_t> m_total{0};
    std::atomic<bool> m_initialised{false};
    std::uint64_t m_allocated = 0;
    std::atomic<double> m_done{0.0};
    std::uint64_t m_nextHandle = 0;
    SparseQueue<Observer> m_observers;
    SparseQueue<Child> m_children;
};

}  // namespace cxutil
