/*
 * Counts running file operations per locker in a list that is touched only by tasks on one serial
 * queue, so it needs no mutex. A LockerFileOperation submits an increase when built and a decrease
 * when destroyed; hasOperations waits its turn on the same queue and so sees the changes its
 * caller made before.
 */
#include "lockers/records/LockerFilesOperationsCounter.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "dispatch/SerialQueue.h"

namespace cofferix {

LockerFilesOperationsCounter::LockerFilesOperationsCounter()
    : m_queue(std::make_unique<dispatch::SerialQueue>("CounterQueue")) {}

LockerFilesOperationsCounter::~LockerFilesOperationsCounter() {
    // The queue's tasks use the items: stop it first.
    m_queue.reset();
}

void LockerFilesOperationsCounter::increaseOperationsCount(const QString& lockerUUID) {
    // The uuid is captured by value because the task may run after the call has returned.
    m_queue->async([this, lockerUUID] {
        const auto found =
            std::find_if(m_operationItems.begin(), m_operationItems.end(),
                         [&](const auto& item) { return item.lockerUUID == lockerUUID; });
        if (found != m_operationItems.end()) {
            ++found->numberOfFileOperations;
        } else {
            m_operationItems.push_back({lockerUUID, 1});
        }
    });
}

void LockerFilesOperationsCounter::decreaseOperationsCount(const QString& lockerUUID) {
    m_queue->async([this, lockerUUID] {
        const auto found =
            std::find_if(m_operationItems.begin(), m_operationItems.end(),
                         [&](const auto& item) { return item.lockerUUID == lockerUUID; });
        if (found == m_operationItems.end()) {
            return;
        }
        // An entry at zero is erased, since hasOperations tests only for presence. Two increases
        // and one decrease leave a count of 1 and the entry; the second decrease removes it.
        if (--found->numberOfFileOperations <= 0) {
            m_operationItems.erase(found);
        }
    });
}

bool LockerFilesOperationsCounter::hasOperations(const QString& lockerUUID) const {
    assert(dispatch::currentQueue() != m_queue.get() && "hasOperations from the counter's queue");
    bool found = false;
    m_queue->sync([&] {
        found = std::any_of(m_operationItems.begin(), m_operationItems.end(),
                            [&](const auto& item) { return item.lockerUUID == lockerUUID; });
    });
    return found;
}

LockerFileOperation::LockerFileOperation(LockerFilesOperationsCounter& counter, QString lockerUUID)
    : m_counter(counter), m_lockerUUID(std::move(lockerUUID)) {
    // Uses the member, because the parameter has been moved from.
    m_counter.increaseOperationsCount(m_lockerUUID);
}

LockerFileOperation::~LockerFileOperation() {
    m_counter.decreaseOperationsCount(m_lockerUUID);
}

}  // namespace cofferix
