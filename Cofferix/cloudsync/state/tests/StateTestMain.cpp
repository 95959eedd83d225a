// Enters the program's own network namespace before any thread starts, so that the offline cases
// may take the default route away, then runs the cases with one QCoreApplication.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "reachability/testing/PrivateNetwork.h"

int main(int argc, char** argv) {
    if (!reachability::testing::enterPrivateNetwork()) {
        (void)reachability::testing::ip("link set lo up");
    }
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
