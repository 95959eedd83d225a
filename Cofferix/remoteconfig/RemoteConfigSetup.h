#pragma once

#include <QString>
#include <chrono>
#include <functional>

#include "remoteconfig/RemoteConfigClient.h"

namespace cofferix {

// The holder of the remote-configuration client: gives the client its minimum fetch interval and
// its defaults once, fetches at launch and activates only a fetch that succeeded. The values are
// configuration, never secrets: whatever arrives this way is public. GUI thread.
class RemoteConfigSetup {
public:
    // Also the minimum interval between two fetches.
    static constexpr std::chrono::seconds kFetchExpiration{60};
    // The defaults file among the application's resources.
    static constexpr const char* kDefaultsName = "RemoteConfigDefaults";

    // The process's holder over the client's shared instance, made on first use.
    static RemoteConfigSetup& shared();

    // Over `client`, with the defaults of the resource file of that name unless another file
    // is given.
    explicit RemoteConfigSetup(RemoteConfigClient& client, const QString& defaultsFile = {});

    RemoteConfigClient& remoteConfig() const { return m_remoteConfig; }

    // Fetches with kFetchExpiration and hands the answer to the activation rule, then tells
    // `finished`, when given. A failed or throttled fetch is not tried again. The holder outlives
    // the fetch.
    void fetchAtLaunch(std::function<void(RemoteConfigFetchStatus)> finished = {});
    // Activates the fetched values only when the fetch ended with success and without an error.
    void handleFetchResult(RemoteConfigFetchStatus status, const QString& error);

    // The resource path of the defaults file.
    static QString defaultsResource();

private:
    RemoteConfigClient& m_remoteConfig;
};

}  // namespace cofferix
