#include "shared/TestUser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace sharedtest {
namespace {

std::map<std::string, std::string> keyValues(std::istream& in) {
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line)) {
        if (const auto eq = line.find('='); eq != std::string::npos) {
            values[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return values;
}

std::string infoPath() {
    const char* env = std::getenv("COFFERIX_EMULATOR_INFO");
    return env != nullptr ? env : CX_EMULATOR_INFO;
}

// The core reads its CA bundle when it is made, so this runs before any test.
class TrustEmulator : public testing::Environment {
public:
    void SetUp() override {
        if (std::ifstream(infoPath())) {
            setenv("COFFERIX_CA_BUNDLE", Emulator::instance().ca.c_str(), 1);
        }
    }
};

[[maybe_unused]] const auto* const kTrust = testing::AddGlobalTestEnvironment(new TrustEmulator);

}  // namespace

const Emulator& Emulator::instance() {
    static const Emulator emulator = [] {
        std::ifstream file(infoPath());
        if (!file) {
            throw std::runtime_error("emulator not running: no " + infoPath());
        }
        auto values = keyValues(file);
        return Emulator{values["url"], values["ca"]};
    }();
    return emulator;
}

TestUser TestUser::make() {
    const std::string command = std::string(CX_SEED_USER) + " '" + infoPath() + "'";
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) {
        throw std::runtime_error("cannot run " + command);
    }
    std::string output;
    char buffer[512];
    while (const auto read = std::fread(buffer, 1, sizeof buffer, pipe.get())) {
        output.append(buffer, read);
    }
    std::istringstream in(output);
    auto values = keyValues(in);
    if (values["token"].empty()) {
        throw std::runtime_error("no user from " + command);
    }
    return TestUser{values["token"],           values["user_id"],    values["identity_id"],
                    values["identity_key_id"], values["public_key"], values["private_key"]};
}

std::string coreError(int category, int type, const std::string& message) {
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "Error %02d-%05d: ", category, type);
    return prefix + message;
}

}  // namespace sharedtest
