/*
 * Sends the held content through a curl wrapper created for that one call. The sendRequest
 * overloads all go through sendSingle, which needs a RequestInfo, while multiUploadRequest needs
 * the chunk list; the variant decides which of the two paths does any work.
 */
#include "cxnet/Request.h"

#include <utility>

#include "cxnet/curl/CurlMultiWrapper.h"
#include "cxnet/curl/CurlWrapper.h"

namespace cxnet {

Request::Request(Content request, std::shared_ptr<cxutil::Progress> progress,
                 std::int64_t timeout, bool verbose, TransferSettings settings)
    : m_request(std::move(request)),
      m_progress(std::move(progress)),
      m_timeout(timeout),
      m_verbose(verbose),
      m_settings(std::move(settings)) {}

// The arguments of the public overload land between the request and the progress, so their types
// select the matching CurlWrapper::perform.
template <typename... Args>
http::Response Request::sendSingle(Args&&... args) const {
    const auto* info = std::get_if<http::RequestInfo>(&m_request);
    if (info == nullptr) {
        return {};
    }
    curl::CurlWrapper wrapper;
    return wrapper.perform(*info, std::forward<Args>(args)..., m_progress, m_timeout, m_verbose,
                           m_settings);
}

http::Response Request::sendRequest(std::istream& in, std::ostream& out) const {
    return sendSingle(in, out);
}

http::Response Request::sendRequest(const std::optional<std::string>& body,
                                    std::ostream& out) const {
    return sendSingle(body, out);
}

http::Response Request::sendRequest(const std::optional<std::string>& body) const {
    return sendSingle(body);
}

http::Response Request::sendRequest(std::istream& in) const {
    return sendSingle(in);
}

http::MultiResponse Request::multiUploadRequest() const {
    const auto* chunks = std::get_if<std::vector<http::ChunkUploadRequestData>>(&m_request);
    if (chunks == nullptr) {
        return {};
    }
    curl::CurlMultiWrapper multi;
    // perform takes the list by value, so the offsets that advance while sending belong to a copy
    // and m_request keeps its original ranges; the streams are still shared.
    return multi.perform(*chunks, m_progress, m_timeout, m_verbose, m_settings);
}

}  // namespace cxnet
