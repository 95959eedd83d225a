// The main of test programs whose cases use the main queue: one QCoreApplication for the run.
#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
