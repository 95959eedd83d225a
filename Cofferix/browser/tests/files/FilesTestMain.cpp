// A private home for the whole run, an application object for the main queue and the desktop's services and the shipped
// remote-configuration defaults.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "lockers/testing/LockerFolders.h"
#include "remoteconfig/RemoteConfigClient.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    lockerstest::useTemporaryHome();
    QGuiApplication application(argc, argv);
    // The categories of extensions are the shipped ones, as before the first fetch.
    if (!cofferix::RemoteConfigClient::shared().setDefaultsFromFile(
            QStringLiteral(SHIPPED_REMOTE_CONFIG_DEFAULTS))) {
        return 1;
    }
    return RUN_ALL_TESTS();
}
