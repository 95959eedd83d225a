// The delegate's session tests: Google Test inside a QApplication, with SIGINT, SIGTERM and
// SIGHUP blocked before any thread exists, as the program's main does. Runs on the private
// session bus and fresh folders of the keyring session.
#include <gtest/gtest.h>

#include <QApplication>

#include "shell/app/TerminationSignals.h"

int main(int argc, char** argv) {
    cofferix::blockTerminationSignals();
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
