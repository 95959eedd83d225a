#pragma once

#include <QString>
#include <memory>
#include <vector>

namespace dispatch {
class SerialQueue;
}

namespace cofferix {

// One locker's running file operations.
struct LockerFileOperationItem {
    QString lockerUUID;
    int numberOfFileOperations = 0;
};

// The running file operations per locker, so a locker's sync waits until they end. Uuids are
// compared exactly; an entry exists only while its count is above zero. Every member is safe from
// any thread; changes are applied on the counter's own serial queue in submission order. Callers
// hold a LockerFileOperation rather than calling increase and decrease themselves.
class LockerFilesOperationsCounter {
public:
    LockerFilesOperationsCounter();
    // Runs the changes already submitted, then stops the queue.
    ~LockerFilesOperationsCounter();
    LockerFilesOperationsCounter(const LockerFilesOperationsCounter&) = delete;
    LockerFilesOperationsCounter& operator=(const LockerFilesOperationsCounter&) = delete;

    // Asynchronous.
    void increaseOperationsCount(const QString& lockerUUID);
    // Asynchronous; a locker without an entry is left as it is.
    void decreaseOperationsCount(const QString& lockerUUID);
    // Blocks until every change submitted before it has been applied. Never from the counter's
    // own queue (asserted; the queue ends the process there).
    bool hasOperations(const QString& lockerUUID) const;

private:
    std::vector<LockerFileOperationItem> m_operationItems;  // only on m_queue
    std::unique_ptr<dispatch::SerialQueue> m_queue;
};

// One running file operation: counted from construction to destruction, however its scope ends.
// The counter must outlive it.
class LockerFileOperation {
public:
    LockerFileOperation(LockerFilesOperationsCounter& counter, QString lockerUUID);
    ~LockerFileOperation();
    LockerFileOperation(const LockerFileOperation&) = delete;
    LockerFileOperation& operator=(const LockerFileOperation&) = delete;

private:
    LockerFilesOperationsCounter& m_counter;
    QString m_lockerUUID;
};

}  // namespace cofferix
