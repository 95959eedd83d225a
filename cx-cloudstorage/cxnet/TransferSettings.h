#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace cxnet {

// Connection settings applied to every transfer. TLS peer and host verification are always on;
// a CA bundle only chooses which authorities are trusted (the local emulator's, in tests).
struct TransferSettings {
    // Name of the environment variable that sets caBundle when no setting does.
    static constexpr const char* kCaBundleVariable = "COFFERIX_CA_BUNDLE";

    // PEM file of trusted CAs; absent: the system's store.
    std::optional<std::string> caBundle;
    // Limit on establishing the connection (name lookup, TCP and TLS); 0 s: the library's 300 s.
    std::chrono::seconds connectTimeout{30};
    // A transfer slower than lowSpeedLimit bytes per second for lowSpeedTime is aborted, so a
    // stalled server cannot block the caller for ever. A limit of 0 switches this off.
    std::uint32_t lowSpeedLimit = 1;
    std::chrono::seconds lowSpeedTime{60};

    // Defaults, with caBundle taken from COFFERIX_CA_BUNDLE when it is set and not empty.
    static TransferSettings fromEnvironment();
};

}  // namespace cxnet
