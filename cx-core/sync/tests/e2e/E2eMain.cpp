// The end-to-end tests' program; started again with the sync-child flag it is the syncing
// process that a test kills.
#include <gtest/gtest.h>

#include <string_view>

#include "support/SyncChild.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == e2e::kSyncChildFlag) {
        return e2e::runSyncChild();
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
