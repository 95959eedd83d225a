/*
 * Uploads many chunks in parallel on the calling thread, using one libcurl multi handle. perform
 * prepares and adds an easy handle per request, multiPerform drives them until none is running,
 * gatherRequestsResults stores the outcomes and removeSingleHandlers detaches the handles.
 * Position ties it together: entry i of m_handles, the bodies and the responses belongs to request
 * i. A wrapper serves one perform call, because m_handles keeps its entries afterwards and the
 * positions would no longer match.
 */
#include "cxnet/curl/CurlMultiWrapper.h"

#include <algorithm>
#include <exception>

#include "cxlog/Log.h"
#include "cxnet/CxNetException.h"
#include "cxnet/curl/HandlePool.h"
#include "cxnet/curl/TransferLog.h"
#include "cxutil/Progress.h"

namespace cxnet::curl {

void cleanupCurlMulti(CURLM* handle) noexcept {
    HandlePool::giveMulti(handle);
}

CURLM* initCurlMulti() noexcept {
    return static_cast<CURLM*>(HandlePool::takeMulti());
}

std::string toString(CURLMcode code) {
    return code == CURLM_OK ? std::string{} : std::string(curl_multi_strerror(code));
}

CurlMultiWrapper::CurlMultiWrapper() : m_multi(initCurlMulti(), &cleanupCurlMulti) {
    if (!m_multi) {
        throw CxNetException(CxNetException::CurlMultiInit, "Failed to create CURL multi session");
    }
}

CurlMultiWrapper::~CurlMultiWrapper() {
    // Handles left attached by a failed call are detached before the multi handle goes.
    if (m_multi) {
        removeSingleHandlers();
    }
    m_multi.reset();
    // Released after the multi handle and from last to first, an order that vector::clear does not
    // promise.
    while (!m_handles.empty()) {
        m_handles.pop_back();
    }
}

void CurlMultiWrapper::throwErrorCode(CURLMcode code) {
    throw CxNetException(CxNetException::CurlMultiInternalError, toString(code));
}

void CurlMultiWrapper::addSingleHandle(CurlWrapper handle) {
    if (const CURLMcode code = curl_multi_add_handle(m_multi.get(), handle.handle());
        code != CURLM_OK) {
        throwErrorCode(code);
    }
    // Reached after a successful add, so a handle that libcurl refused is never listed for
    // removal.
    m_handles.push_back({std::move(handle), true});
}

CURLMcode CurlMultiWrapper::multiPerform() {
    CURLMcode code = CURLM_OK;
    while (true) {
        int running = 0;
        code = curl_multi_perform(m_multi.get(), &running);
        if (code != CURLM_OK || running == 0) {
            break;  // a failing perform ends the drive and its code is what gets reported
        }
        // Sleeps until a transfer has activity, for 1000 ms at most; without it the loop would
        // spin at full CPU load.
        code = curl_multi_poll(m_multi.get(), nullptr, 0, 1000, nullptr);
        if (code != CURLM_OK) {
            break;
        }
    }
    return code;
}

// Must run before the handles are detached, since removing a handle from the multi handle also
// discards its pending message. A transfer without a finished message, as after a failed drive,
// keeps the response it started with.
void CurlMultiWrapper::gatherRequestsResults(http::MultiResponse& result,
                                             std::vector<std::ostringstream>& bodies) {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi.get(), &left)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        // Messages come in order of completion, not of adding, so the easy handle is looked up to
        // find the request's index.
        const auto found = std::find_if(m_handles.begin(), m_handles.end(), [&](const auto& h) {
            return h.easy.handle() == message->easy_handle;
        });
        if (found == m_handles.end()) {
            continue;
        }
        const auto i = static_cast<std::size_t>(found - m_handles.begin());
        auto& response = result.responses.at(i);
        response.curlCode = static_cast<std::uint64_t>(message->data.result);
        response.body = bodies.at(i).str();
        response.responseCode = found->easy.responseCode();
    }
}

void CurlMultiWrapper::removeSingleHandlers() {
    for (auto& handle : m_handles) {
        // The flag lets perform and the destructor both call this without removing a handle twice.
        if (handle.inMulti) {
            curl_multi_remove_handle(m_multi.get(), handle.easy.handle());
            handle.inMulti = false;
        }
    }
}

http::MultiResponse CurlMultiWrapper::perform(std::vector<http::ChunkUploadRequestData> requests,
                                              CurlWrapper::Progress progress,
                                              std::int64_t timeout, bool verbose,
                                              const TransferSettings& settings) {
    const std::size_t n = requests.size();
    // A progress that is already initialized, as on a repeated attempt, keeps its first total.
    // Otherwise chunks of 5000000, 5000000 and 2000000 bytes give a total of 12000000.
    if (progress && !progress->isInitialized()) {
        std::uint64_t total = 0;
        for (const auto& request : requests) {
            total += request.chunk.size();
        }
        progress->init(total);
    }

    // Sized before the loop and not resized later: the running transfers write into these bodies
    // and headers, so their addresses must not change.
    http::MultiResponse result(n);
    std::vector<std::ostringstream> bodies(n);
    std::vector<ListWrapper> headerLists;
    headerLists.reserve(n);
    for (const auto& request : requests) {
        headerLists.emplace_back(request.requestInfo.headers);
    }
    // Fixed room, so the address handed to each transfer stays valid.
    std::vector<CurlWrapper::Progress> children;
    children.reserve(n);

    for (std::size_t i = 0; i < n; ++i) {
        CurlWrapper easy(CurlWrapper::Use::InMulti);
        easy.prepareMultiPartRequest(requests[i].requestInfo, requests[i].chunk, headerLists[i],
                                     bodies[i], result.responses[i].headers, timeout, verbose,
                                     settings);
        if (progress) {
            try {
                children.push_back(progress->split(requests[i].chunk.size()));
            } catch (const std::exception& e) {
                // A repeated attempt finds the total already shared out among the first
                // attempt's chunks; it still sends its chunks, without a share of its own.
                cxlog::log(cxlog::Level::debug, kLogCategory,
                           "Chunk {} sent without progress share: {}", i, e.what());
                // An empty entry takes the place of the share, and the check below then adds no
                // callback.
                children.emplace_back();
            }
            if (children.back()) {
                easy.addCallback(children.back());
            }
        }
        addSingleHandle(std::move(easy));
    }

    // A failed drive is reported in multiCode and not thrown, so the transfers that did finish
    // still get their results.
    result.multiCode = static_cast<std::int64_t>(multiPerform());
    gatherRequestsResults(result, bodies);
    removeSingleHandlers();

    if (progress) {
        if (!progress->isInitialized()) {
            progress->init(1);
        }
        // Called whatever the outcome, so a finished progress does not mean success; that has to
        // be read from multiCode and the responses.
        progress->finish();
    }
    return result;
}

}  // namespace cxnet::curl
