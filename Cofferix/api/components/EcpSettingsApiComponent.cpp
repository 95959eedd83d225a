/*
 * Reads an organisation's settings with a signed GET: the builder signs and encodes the request,
 * requestBody() sends it, and the answer is decoded as EcpSettingsBody. The builder runs inside
 * requestBody(), so a CommonError from signing or encoding comes out of the returned stream.
 */
#include "api/components/EcpSettingsApiComponent.h"

#include "api/components/AccountRequests.h"
#include "api/components/ComponentRequest.h"
#include "api/components/ComponentStreams.h"
#include "api/components/KeyText.h"

namespace cofferix {

EcpSettingsApiComponent::EcpSettingsApiComponent(std::shared_ptr<APIServiceProtocol> apiClient,
                                                 std::shared_ptr<const CryptoToolbox> toolbox,
                                                 Clock clock)
    : m_apiClient(std::move(apiClient)), m_toolbox(std::move(toolbox)), m_clock(std::move(clock)) {}

rx::Observable<EcpSettingsBody> EcpSettingsApiComponent::getSettings(
    const std::string& organizationUuid, dispatch::Queue* queue,
    const CXSecretBytes& signingSecretKey) {
    return decodedBody<EcpSettingsBody>(requestBody(
        m_apiClient,
        [&] {
            // The clock is read once, and the same text is signed and sent; a second reading could
            // fall in the next second and no longer match the signature. The fraction is dropped:
            // 12.9 seconds after the epoch gives "12", and the signed text is
            // "12GET/v1/ecp/settings".
            const auto seconds = std::chrono::floor<std::chrono::seconds>(m_clock());
            const std::string timestamp = std::to_string(seconds.time_since_epoch().count());
            const std::string signature = signatureText(
                *m_toolbox, signingSecretKey, timestamp + "GET" + APIGetRequestEcpSettings::kPath);
            return std::make_shared<const APIGetRequestEcpSettings>(
                encodedObject(EcpSettingsRequestBody{organizationUuid}),
                QString::fromStdString(timestamp), QString::fromStdString(signature));
        },
        queue));
}

}  // namespace cofferix
