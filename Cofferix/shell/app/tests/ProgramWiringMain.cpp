// The program's wiring across starts. Run plainly, this program lists and runs the cases that
// start it again: each start is a child of this program with the folders of one person's
// machine, its services at the emulator, on the session bus and keyring of this run. In a child
// (COFFERIX_WIRING_START names the start) the program's own registration runs, as in main.cpp,
// and the start's one case runs over it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>

#include "ProgramWiringStarts.h"
#include "api/testing/EmulatorAccount.h"
#include "foundation/AppDependencies.h"
#include "shell/ShellServices.h"
#include "shell/app/ServiceRegistration.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const QByteArray start = qgetenv("COFFERIX_WIRING_START");
    if (start.isEmpty() || ::testing::GTEST_FLAG(list_tests)) {
        QCoreApplication application(argc, argv);
        return RUN_ALL_TESTS();
    }
    if (!wiringtest::registerStart(start.toStdString())) {
        std::fprintf(stderr, "no start named %s\n", start.constData());
        return 2;
    }
    ::testing::GTEST_FLAG(filter) = "WiringStart.*";
    if (!apitest::useEmulatorAsDeployment()) {
        return 1;
    }

    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Cofferix"));
    QApplication::setQuitOnLastWindowClosed(false);
    cofferix::loadApplicationStrings();
    cofferix::dependencyResolver().registerDependencies(cofferix::registerApplicationServices);
    cofferix::installKitServices();
    return RUN_ALL_TESTS();
}
