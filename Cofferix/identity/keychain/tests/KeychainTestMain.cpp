// Points the client at the emulator, then runs the cases with one QCoreApplication; with
// "--child forget-secret-key" it only holds a key, forgets it (the shell's removal at start) and
// prints what it read before and after, and what it logged.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

#include "api/testing/EmulatorAccount.h"
#include "api/testing/RecordingDoubles.h"
#include "identity/keychain/KeychainService.h"

namespace {

int forgetSecretKey() {
    apitest::LogCapture log;
    const auto store = cofferix::KeychainService::create(log.logger());
    store->saveSecretKey(CXSecretBytes(std::vector<std::uint8_t>(64, 7)));
    std::cout << (store->secretKey() ? "key" : "no key") << '\n';
    store->removeSecretKey();
    std::cout << (store->secretKey() ? "key" : "no key") << '\n';
    for (const auto& line : log.lines()) {
        std::cout << line << '\n';
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0 &&
        std::strcmp(argv[2], "forget-secret-key") == 0) {
        QCoreApplication application(argc, argv);
        return forgetSecretKey();
    }
    testing::InitGoogleTest(&argc, argv);
    if (std::getenv("COFFERIX_EMULATOR_INFO")) {
        apitest::useEmulator();
    }
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
