#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <vector>

#include "cxnet/Chunks.h"
#include "cxnet/TransferSettings.h"
#include "cxnet/curl/CurlWrapper.h"
#include "cxnet/http/Http.h"

namespace cxnet::curl {

// Multi handles come from and go back to the handle pool, which keeps their connections; one
// given back must have no easy handle attached.
void cleanupCurlMulti(CURLM* handle) noexcept;
CURLM* initCurlMulti() noexcept;

std::string toString(CURLMcode code);  // empty for CURLM_OK

// Runs the chunk uploads of one call in parallel on the calling thread; serves one call.
// A failed chunk raises nothing: its response carries the transfer's code and status.
class CurlMultiWrapper {
public:
    CurlMultiWrapper();  // throws CurlMultiInit
    ~CurlMultiWrapper();
    CurlMultiWrapper(CurlMultiWrapper&&) noexcept = default;
    CurlMultiWrapper& operator=(CurlMultiWrapper&&) noexcept = default;

    // The requests are taken by value: their chunks advance while sent, the caller's do not.
    // Throws CxNetException CurlInternalError / CurlMultiInternalError when a handle cannot be
    // prepared or added.
    http::MultiResponse perform(std::vector<http::ChunkUploadRequestData> requests,
                                CurlWrapper::Progress progress, std::int64_t timeout,
                                bool verbose,
                                const TransferSettings& settings = TransferSettings::fromEnvironment());

    void addSingleHandle(CurlWrapper handle);
    // Drives every added transfer to its end; stops at the first failing multi call and
    // returns its code.
    CURLMcode multiPerform();
    void gatherRequestsResults(http::MultiResponse& result,
                               std::vector<std::ostringstream>& bodies);
    void removeSingleHandlers();

    [[noreturn]] static void throwErrorCode(CURLMcode code);

private:
    struct Attached {
        CurlWrapper easy;
        bool inMulti = false;
    };

    std::vector<Attached> m_handles;
    std::unique_ptr<CURLM, decltype(&cleanupCurlMulti)> m_multi;
};

}  // namespace cxnet::curl
