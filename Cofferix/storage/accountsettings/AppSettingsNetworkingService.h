#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "storage/accountsettings/SettingsStorageServiceProtocol.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class AppSettingsNetworkingServiceProtocol {
public:
    virtual ~AppSettingsNetworkingServiceProtocol() = default;
    virtual void incrementLaunchCount() = 0;
    virtual void markFileAdded() = 0;
};

// The launch count and the first-file flag of the user, kept in the server-side settings, which
// carry them to the account service. Runs on the caller's thread; no state beyond the start
// value of the count.
class AppSettingsNetworkingService final : public AppSettingsNetworkingServiceProtocol {
public:
    AppSettingsNetworkingService(std::shared_ptr<SettingsStorageServiceProtocol> storage,
                                 std::string appLaunchCount, vexo::Logger& logger);

    void incrementLaunchCount() override;
    void markFileAdded() override;

    // A signed 64-bit decimal with an optional sign and at least one digit, nothing else.
    static std::optional<std::int64_t> parseCount(std::string_view text);

private:
    const std::shared_ptr<SettingsStorageServiceProtocol> m_storage;
    const std::string m_appLaunchCount;
    vexo::Logger& m_logger;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, AppSettingsNetworkingServiceProtocol);
