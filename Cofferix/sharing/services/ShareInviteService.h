#pragma once

#include <memory>
#include <string>

#include "foundation/ServiceName.h"
#include "rx/Event.h"
#include "rx/Observable.h"

namespace cofferix {

class ShareApiComponentProtocol;
class ShareCommonPayloadProtocol;

// Accepts and declines the invitations to items shared with the signed-in user.
class ShareInviteServiceProtocol {
public:
    virtual ~ShareInviteServiceProtocol() = default;
    // Each signs its action when called and emits one value once the account service took the
    // request. A payload that cannot be made fails the stream with its CommonError, and nothing
    // is sent.
    virtual rx::Observable<rx::Unit> accept(const std::string& itemId) = 0;
    virtual rx::Observable<rx::Unit> decline(const std::string& itemId) = 0;
};

// Stateless over its two collaborators; safe from any thread.
class ShareInviteService final : public ShareInviteServiceProtocol {
public:
    ShareInviteService(std::shared_ptr<ShareApiComponentProtocol> shareAPI,
                       std::shared_ptr<const ShareCommonPayloadProtocol> commonPayload);

    rx::Observable<rx::Unit> accept(const std::string& itemId) override;
    rx::Observable<rx::Unit> decline(const std::string& itemId) override;

private:
    const std::shared_ptr<ShareApiComponentProtocol> m_shareAPI;
    const std::shared_ptr<const ShareCommonPayloadProtocol> m_commonPayload;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, ShareInviteServiceProtocol);
