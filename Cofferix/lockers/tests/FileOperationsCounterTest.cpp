// The running file operations per locker: counts, exact uuids, ordering with the query, and the
// guard that always lowers the count.
#include <gtest/gtest.h>

#include <stdexcept>

#include "lockers/records/LockerFilesOperationsCounter.h"

namespace {

using cofferix::LockerFileOperation;
using cofferix::LockerFilesOperationsCounter;

constexpr const char* kLocker = "0a1b2c3d-aaaa-bbbb-cccc-ddddeeeeffff";

TEST(FileOperationsCounter, BusyUntilTheLastOperationEnds) {
    LockerFilesOperationsCounter counter;
    counter.increaseOperationsCount(kLocker);
    counter.increaseOperationsCount(kLocker);
    counter.decreaseOperationsCount(kLocker);
    EXPECT_TRUE(counter.hasOperations(kLocker));
    counter.decreaseOperationsCount(kLocker);
    EXPECT_FALSE(counter.hasOperations(kLocker));
    // The entry went with its last operation: one more decrease leaves nothing to lower, so the
    // next increase makes the locker busy again at once.
    counter.decreaseOperationsCount(kLocker);
    counter.increaseOperationsCount(kLocker);
    EXPECT_TRUE(counter.hasOperations(kLocker));
}

TEST(FileOperationsCounter, AStrayDecreaseChangesNothing) {
    LockerFilesOperationsCounter counter;
    counter.decreaseOperationsCount(kLocker);
    EXPECT_FALSE(counter.hasOperations(kLocker));
    counter.increaseOperationsCount("other");
    counter.decreaseOperationsCount(kLocker);
    EXPECT_TRUE(counter.hasOperations("other"));
}

TEST(FileOperationsCounter, UuidsDifferingInCaseAreDifferentLockers) {
    LockerFilesOperationsCounter counter;
    counter.increaseOperationsCount(kLocker);
    EXPECT_FALSE(counter.hasOperations(QString(kLocker).toUpper()));
    counter.decreaseOperationsCount(QString(kLocker).toUpper());
    EXPECT_TRUE(counter.hasOperations(kLocker));
}

TEST(FileOperationsCounter, AQueryRightAfterAnIncreaseSeesIt) {
    LockerFilesOperationsCounter counter;
    for (int round = 0; round < 50; ++round) {
        counter.increaseOperationsCount(kLocker);
        ASSERT_TRUE(counter.hasOperations(kLocker)) << round;
        counter.decreaseOperationsCount(kLocker);
        ASSERT_FALSE(counter.hasOperations(kLocker)) << round;
    }
}

TEST(FileOperationsCounter, TheGuardLowersTheCountWhenAnExceptionEndsItsScope) {
    LockerFilesOperationsCounter counter;
    try {
        const LockerFileOperation outer(counter, kLocker);
        { const LockerFileOperation inner(counter, kLocker); }
        EXPECT_TRUE(counter.hasOperations(kLocker));
        throw std::runtime_error("copy failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(counter.hasOperations(kLocker));
}

}  // namespace
