#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "api/APIService.h"
#include "api/components/records/EcpSettingsRecords.h"
#include "cxinterface/CXSecretBytes.h"
#include "foundation/ServiceName.h"
#include "rx/Observable.h"

namespace dispatch {
class Queue;
}

namespace cofferix {

class CryptoToolbox;

// An organisation's settings, read with a signed request: the signature (Ed25519, the caller's
// identity secret key) covers exactly the timestamp in decimal whole seconds, "GET" and
// "/v1/ecp/settings" (the service's protocol: neither the organisation nor a body is signed).
class EcpSettingsApiComponentProtocol {
public:
    virtual ~EcpSettingsApiComponentProtocol() = default;
    // Fails at once, sending nothing, with signSignatureFailed or convertToBinFailed.
    virtual rx::Observable<EcpSettingsBody> getSettings(const std::string& organizationUuid,
                                                        dispatch::Queue* queue,
                                                        const CXSecretBytes& signingSecretKey) = 0;
};

class EcpSettingsApiComponent final : public EcpSettingsApiComponentProtocol {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    EcpSettingsApiComponent(std::shared_ptr<APIServiceProtocol> apiClient,
                            std::shared_ptr<const CryptoToolbox> toolbox,
                            Clock clock = std::chrono::system_clock::now);

    rx::Observable<EcpSettingsBody> getSettings(const std::string& organizationUuid,
                                                dispatch::Queue* queue,
                                                const CXSecretBytes& signingSecretKey) override;

    const std::shared_ptr<APIServiceProtocol>& apiClient() const { return m_apiClient; }

private:
    const std::shared_ptr<APIServiceProtocol> m_apiClient;
    const std::shared_ptr<const CryptoToolbox> m_toolbox;
    const Clock m_clock;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, EcpSettingsApiComponentProtocol);
