// Points the client at the emulator, then runs the cases with one QCoreApplication; with
// "--child read-secret-key" it only reads the secret key and prints what it got and logged.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "api/testing/EmulatorAccount.h"
#include "api/testing/RecordingDoubles.h"
#include "identity/keychain/KeychainService.h"

namespace {

int readSecretKey() {
    apitest::LogCapture log;
    const auto key = cofferix::KeychainService::create(log.logger())->secretKey();
    std::cout << (key ? "key" : "no key") << '\n';
    for (const auto& line : log.lines()) {
        std::cout << line << '\n';
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0 &&
        std::strcmp(argv[2], "read-secret-key") == 0) {
        QCoreApplication application(argc, argv);
        return readSecretKey();
    }
    testing::InitGoogleTest(&argc, argv);
    if (std::getenv("COFFERIX_EMULATOR_INFO")) {
        apitest::useEmulator();
    }
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
