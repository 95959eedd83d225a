#pragma once

#include <string>

namespace sharedtest {

// The emulator that the test fixture started.
struct Emulator {
    std::string url;  // ends in "/"
    std::string ca;

    static const Emulator& instance();
};

// A fresh user of the emulator with a token and an identity, as a sign-in would give them.
struct TestUser {
    std::string token;
    std::string userId;      // the account service's
    std::string identityId;  // the user id that the core is given
    std::string identityKeyId;
    std::string publicKeyB64;
    std::string privateKeyB64;

    static TestUser make();
};

// The full text of a core error, "Error CC-TTTTT: message".
std::string coreError(int category, int type, const std::string& message);

}  // namespace sharedtest
