#pragma once

#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "api/APIService.h"
#include "api/records/GetSharesResponseBody.h"
#include "api/records/ShareAcceptItemRequest.h"
#include "foundation/ServiceName.h"
#include "rx/Event.h"
#include "rx/Observable.h"

namespace cofferix {

// The shares of the signed-in user's items. Bodies are the JSON the sharing records write (an
// object, or for the two removals an array of objects); one that is not sendable fails the
// stream with CommonError jsonParsingFailed and nothing is sent. The callers compute the
// millisecond timestamp and the action signatures; the component only carries them. Every
// answer comes on the global background queue. Immutable; safe from any thread.
class ShareApiComponentProtocol {
public:
    virtual ~ShareApiComponentProtocol() = default;
    // The whole list decoded at once: one element that does not read fails the stream.
    virtual rx::Observable<std::vector<api::GetSharesResponseBody>> getShares(
        const nlohmann::json& body) = 0;
    // The answers' bodies are ignored (any body, also one that is not JSON, is a success).
    virtual rx::Observable<rx::Unit> rejectShares(const nlohmann::json& body,
                                                  const std::optional<QString>& timestamp) = 0;
    virtual rx::Observable<rx::Unit> acceptShares(const api::ShareAcceptItemRequest& body,
                                                  const std::optional<QString>& timestamp) = 0;
    virtual rx::Observable<rx::Unit> removeUsersFromShare(
        const nlohmann::json& elements, const std::optional<QString>& timestamp) = 0;
    virtual rx::Observable<rx::Unit> leaveShares(const nlohmann::json& elements,
                                                 const std::optional<QString>& timestamp) = 0;
};

class ShareApiComponent final : public ShareApiComponentProtocol {
public:
    explicit ShareApiComponent(std::shared_ptr<APIServiceProtocol> apiClient)
        : m_apiClient(std::move(apiClient)) {}

    rx::Observable<std::vector<api::GetSharesResponseBody>> getShares(
        const nlohmann::json& body) override;
    rx::Observable<rx::Unit> rejectShares(const nlohmann::json& body,
                                          const std::optional<QString>& timestamp) override;
    rx::Observable<rx::Unit> acceptShares(const api::ShareAcceptItemRequest& body,
                                          const std::optional<QString>& timestamp) override;
    rx::Observable<rx::Unit> removeUsersFromShare(const nlohmann::json& elements,
                                                  const std::optional<QString>& timestamp) override;
    rx::Observable<rx::Unit> leaveShares(const nlohmann::json& elements,
                                         const std::optional<QString>& timestamp) override;

    const std::shared_ptr<APIServiceProtocol>& apiClient() const { return m_apiClient; }

private:
    const std::shared_ptr<APIServiceProtocol> m_apiClient;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, ShareApiComponentProtocol);
