// Runs the cases with one QCoreApplication, or one child role (ChildRoles.h).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstring>

#include "ChildRoles.h"

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0) {
        QCoreApplication application(argc, argv);
        return storagetest::runChildRole(argc, argv);
    }
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
