#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "cxnet/Chunks.h"
#include "cxnet/TransferSettings.h"
#include "cxnet/http/Http.h"

namespace cxutil {
class Progress;
}

namespace cxnet {

// One request ready to send: a single request or a list of chunk uploads. Each send uses
// transfer handles of its own. Transfer failures are reported in the response, not thrown;
// the transport's own failures throw CxNetException.
class Request {
public:
    using Content = std::variant<http::RequestInfo, std::vector<http::ChunkUploadRequestData>>;

    explicit Request(Content request, std::shared_ptr<cxutil::Progress> progress = nullptr,
                     std::int64_t timeout = 0, bool verbose = false,
                     TransferSettings settings = TransferSettings::fromEnvironment());
    virtual ~Request() = default;

    // Empty Response without any transfer when the request holds a chunk list.
    http::Response sendRequest(std::istream& in, std::ostream& out) const;
    http::Response sendRequest(const std::optional<std::string>& body, std::ostream& out) const;
    http::Response sendRequest(const std::optional<std::string>& body = std::nullopt) const;
    http::Response sendRequest(std::istream& in) const;

    // Empty MultiResponse without any transfer when the request holds a single request.
    http::MultiResponse multiUploadRequest() const;

private:
    template <typename... Args>
    http::Response sendSingle(Args&&... args) const;

    Content m_request;
    std::shared_ptr<cxutil::Progress> m_progress;
    std::int64_t m_timeout;
    bool m_verbose;
    TransferSettings m_settings;
};

}  // namespace cxnet
