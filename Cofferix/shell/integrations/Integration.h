#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace cofferix {

class VexoUpdaterType;

// A facility started once the application's services run.
class Integration {
public:
    virtual ~Integration() = default;
    virtual void start() = 0;
};

// Configures the remote-configuration client's service (harmless when already configured), then
// has its holder fetch and activate what arrives.
class RemoteConfigIntegration final : public Integration {
public:
    void start() override;
};

// Starts the crash reporter with the configured API key.
class CrashReporterIntegration final : public Integration {
public:
    void start() override;
};

class UpdaterIntegration final : public Integration {
public:
    explicit UpdaterIntegration(std::shared_ptr<VexoUpdaterType> vexoUpdater)
        : m_vexoUpdater(std::move(vexoUpdater)) {}
    void start() override;

private:
    std::shared_ptr<VexoUpdaterType> m_vexoUpdater;
};

using IntegrationList = std::vector<std::unique_ptr<Integration>>;

// The program's entries, with the updater of the dependency set at this time: remote
// configuration, crash reporter, updater.
IntegrationList makeIntegrations();

// The process-wide list, made once on first use (thread-safe) by makeIntegrations, or by the
// maker a test put in place before that use.
const IntegrationList& integrations();
void setIntegrationsMakerForTesting(std::function<IntegrationList()> maker);

// Starts every integration in list order. GUI thread.
void startIntegrations();

}  // namespace cofferix
