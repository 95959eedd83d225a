/*
 * Tracks how much of a task is done and lets shares of it be handed to child objects that feed
 * their progress back. split adds an observer to the new child that turns the child's fraction
 * into steps of the parent, and so on up to the root. That observer holds a strong reference to
 * the parent, while the parent knows its children only weakly. A reporting child locks itself
 * first and its parent second. Methods ending in LockFree take no lock on their own object and
 * expect the caller to hold m_lock.
 */
#include "cxutil/Progress.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace cxutil {

std::shared_ptr<Progress> Progress::create() {
    auto progress = std::make_shared<Progress>();
    // registerChildLockFree needs this weak reference to reach the parent; children of an object
    // made without create report to nobody.
    progress->m_self = progress;
    return progress;
}

Progress::~Progress() {
    SparseQueue<Child> children;
    {
        std::lock_guard lock(m_lock);
        children = takeChildrenLockFree();
    }
    detachChildren(children);
}

void Progress::init(std::uint64_t total) {
    std::lock_guard lock(m_lock);
    if (m_initialised) {
        throw std::runtime_error("already initialized");
    }
    m_total = total;
    m_initialised = true;
}

// The child comes back without a total and needs init before it can report; its units may differ
// from the parent's.
std::shared_ptr<Progress> Progress::split(std::uint64_t share) {
    std::lock_guard lock(m_lock);
    throwIfNotInitialized();
    throwIfCanNotBeSplit(share);
    m_allocated += share;
    auto child = create();
    registerChildLockFree(child, share);
    return child;
}

std::shared_ptr<Progress> Progress::splitAndInitialize(std::uint64_t share) {
    auto child = split(share);
    child->init(share);
    return child;
}

// Sets an absolute amount, where advance adds to it. With total 200 and 50 done, update(40)
// changes nothing, while advance(40) gives 90, reported as 0.45.
void Progress::update(std::uint64_t done) {
    std::lock_guard lock(m_lock);
    updateLockFree(static_cast<double>(done));
}

void Progress::advance(std::uint64_t amount) {
    std::lock_guard lock(m_lock);
    updateLockFree(m_done + static_cast<double>(amount));
}

void Progress::dadvance(double amount) {
    std::lock_guard lock(m_lock);
    updateLockFree(m_done + amount);
}

void Progress::finish() {
    SparseQueue<Child> children;
    {
        std::lock_guard lock(m_lock);
        // fraction() caps this at 1.0 and no later amount can exceed it, so the object stays
        // finished until it is started over.
        updateLockFree(std::numeric_limits<double>::max());
        children = takeChildrenLockFree();
    }
    detachChildren(children);
}

void Progress::restart() {
    startOver(/*keepInitialised=*/true);
}

void Progress::reset() {
    startOver(/*keepInitialised=*/false);
}

void Progress::startOver(bool keepInitialised) {
    SparseQueue<Child> children;
    {
        std::lock_guard lock(m_lock);
        children = takeChildrenLockFree();
        m_done = 0.0;
        m_initialised = m_initialised && keepInitialised;
    }
    detachChildren(children);
}

double Progress::proportionDone() const {
    if (!m_initialised) {
        return 0.0;
    }
    return fraction();
}

bool Progress::isFinished() const {
    std::lock_guard lock(m_lock);
    return m_initialised && fraction() == 1.0;
}

bool Progress::isInitialized() const {
    std::lock_guard lock(m_lock);
    return m_initialised;
}

std::uint64_t Progress::attach(Callback callback) {
    std::lock_guard lock(m_lock);
    const std::uint64_t handle = nextHandle();
    m_observers.emplace_back(Observer{handle, std::move(callback)});
    return handle;
}

void Progress::detach(std::uint64_t handle) {
    // Removed callbacks are destroyed after the lock is released: a forwarding observer may
    // hold the last reference to a parent.
    std::vector<Callback> removed;
    {
        std::lock_guard lock(m_lock);
        for (auto it = m_observers.begin(); it != m_observers.end();) {
            if (it->handle == handle) {
                removed.push_back(std::move(it->callback));
                it = m_observers.erase(it);
            } else {
                ++it;
            }
        }
    }
}

double Progress::fraction() const {
    const std::uint64_t total = m_total;
    if (total == 0) {
        return 1.0;
    }
    const double value = m_done / static_cast<double>(total);
    // The cap returns exactly 1.0, which the comparison in isFinished relies on.
    return value < 1.0 ? value : 1.0;
}

void Progress::updateLockFree(double value) {
    throwIfNotInitialized();
    if (std::isnan(value) || !(value > m_done)) {
        return;
    }
    m_done = value;
    notify(fraction());
}

// Runs with m_lock held, so a slow observer holds up other threads that need the lock.
void Progress::notify(double value) {
    for (auto& observer : m_observers) {
        if (!observer.callback) {
            continue;
        }
        try {
            observer.callback(value);
        } catch (...) {
            // An observer's failure never reaches the code that reported progress.
        }
    }
}

void Progress::registerChildLockFree(const std::shared_ptr<Progress>& child, std::uint64_t share) {
    std::shared_ptr<Progress> parent = m_self.lock();
    Callback forward = [parent, share, last = 0.0](double childFraction) mutable {
        if (!parent) {
            return;
        }
        const double reached = static_cast<double>(share) * childFraction;
        // last is the highest amount passed on so far. With share 50, fraction 0.6 adds 30 to the
        // parent. If the child then restarts, 0.2 gives 10 and adds nothing, and 0.8 gives 40 and
        // adds the missing 10.
        if (reached > last) {
            std::lock_guard lock(parent->m_lock);
            parent->updateLockFree(parent->m_done + (reached - last));
            last = reached;
        }
    };
    std::uint64_t handle;
    {
        // The child is new and not shared yet, so taking its lock here cannot invert the order.
        std::lock_guard lock(child->m_lock);
        handle = child->nextHandle();
        child->m_observers.emplace_back(Observer{handle, std::move(forward)});
    }
    m_children.emplace_back(Child{handle, child});
}

SparseQueue<Progress::Child> Progress::takeChildrenLockFree() {
    SparseQueue<Child> children = std::move(m_children);
    m_children.clear();
    return children;
}

// Call without holding m_lock: a reporting child keeps its own lock while it waits for the
// parent's, and detach waits for the child's, so the two would block each other.
void Progress::detachChildren(SparseQueue<Child>& children) {
    for (auto& entry : children) {
        if (auto child = entry.child.lock()) {
            child->detach(entry.handle);
        }
    }
    children.clear();
}

std::uint64_t Progress::nextHandle() {
    return m_nextHandle++;
}

void Progress::throwIfCanNotBeSplit(std::uint64_t share) const {
    // Testing share first keeps the subtraction from wrapping. With total 100 and 70 allocated, 30
    // passes because 70 > 70 is false, and 31 fails because 70 > 69.
    if (share > m_total || m_allocated > m_total - share) {
        throw std::runtime_error("to much split");
    }
}

void Progress::throwIfNotInitialized() const {
    if (!m_initialised) {
        throw std::runtime_error("not initialized");
    }
}

}  // namespace cxutil
