// Points the account service, the cloud storage and the core at the emulator before anything
// reads its settings, then runs the cases with one QCoreApplication. A child of the
// configuration case reads its settings from the program's configuration file alone.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "api/testing/EmulatorAccount.h"
#include "client/DeploymentTrust.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!std::getenv(clienttest::kTrustChildVariable) && std::getenv("COFFERIX_EMULATOR_INFO")) {
        apitest::useEmulator();
        setenv("COFFERIX_CLOUD_STORAGE_URL", apitest::emulator().origin.toUtf8().constData(), 1);
    }
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
