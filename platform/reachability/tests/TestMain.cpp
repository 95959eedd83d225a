// Enters the program's own network namespace before any thread starts, then runs the cases.
#include <gtest/gtest.h>

#include "reachability/testing/PrivateNetwork.h"

int main(int argc, char** argv) {
    (void)reachability::testing::enterPrivateNetwork();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
