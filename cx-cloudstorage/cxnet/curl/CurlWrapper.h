#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cxnet/Chunks.h"
#include "cxnet/TransferSettings.h"
#include "cxnet/curl/ListWrapper.h"
#include "cxnet/http/Http.h"

namespace cxutil {
class Progress;
}

namespace cxnet::curl {

// Easy handles come from and go back to the handle pool, which keeps their connections.
void cleanupCurlEasy(CURL* handle) noexcept;
CURL* initCurlEasy() noexcept;

std::string toString(CURLcode code);  // empty for CURLE_OK
std::string toString(curl_infotype type);

// Where a request body began, so the library can resend it on a reused connection that the
// server had closed meanwhile. Either the stream or the chunk is set.
struct BodyRewind {
    std::istream* stream = nullptr;
    Chunk* chunk = nullptr;
    std::uint64_t origin = 0;
};

// One easy handle serving one request; movable, not copyable. Failures of the transfer
// itself are reported in Response::curlCode; option and information calls that fail throw
// CxNetException CurlInternalError. After a perform the handle still refers to the call's
// streams and header list, so it is not performed again. All callbacks run on the calling
// thread and never let an exception out.
class CurlWrapper {
public:
    using Progress = std::shared_ptr<cxutil::Progress>;

    // Single transfers, or transfers driven by a multi handle (which holds their connections).
    enum class Use { Single, InMulti };

    CurlWrapper();  // a Single one; throws CurlEasyInit
    explicit CurlWrapper(Use use);  // throws CurlEasyInit

    CURL* handle() const { return m_handle.get(); }

    // Runs with whatever options are set; returns the library's result code.
    CURLcode perform();

    // Sends the input stream from its current position to its end (the size must be
    // measurable, else RequestBodyUnmeasurable) and writes the response body to `out`.
    http::Response perform(const http::RequestInfo& info, std::istream& in, std::ostream& out,
                           Progress progress, std::int64_t timeout, bool verbose,
                           const TransferSettings& settings = TransferSettings::fromEnvironment());
    http::Response perform(const http::RequestInfo& info, const std::optional<std::string>& body,
                           std::ostream& out, Progress progress, std::int64_t timeout,
                           bool verbose,
                           const TransferSettings& settings = TransferSettings::fromEnvironment());
    // These two collect the response body in Response::body.
    http::Response perform(const http::RequestInfo& info, const std::optional<std::string>& body,
                           Progress progress, std::int64_t timeout, bool verbose,
                           const TransferSettings& settings = TransferSettings::fromEnvironment());
    http::Response perform(const http::RequestInfo& info, std::istream& in, Progress progress,
                           std::int64_t timeout, bool verbose,
                           const TransferSettings& settings = TransferSettings::fromEnvironment());

    // Attaches the tracker; `progress` must stay at its address and alive until the transfer
    // ends.
    void addCallback(Progress& progress);

    // Options of one chunk upload (no progress; see addCallback). `chunk`, `headers`, `out`
    // and `responseHeaders` must outlive the transfer.
    void prepareMultiPartRequest(const http::RequestInfo& info, Chunk& chunk,
                                 const ListWrapper& headers, std::ostream& out,
                                 std::vector<std::string>& responseHeaders, std::int64_t timeout,
                                 bool verbose, const TransferSettings& settings);

    // Low 16 bits of the HTTP status; throws CurlInternalError.
    std::uint16_t responseCode() const;

    [[noreturn]] static void throwErrorCode(CURLcode code);

    static curl_read_callback getReadCallback();
    static curl_write_callback getWriteCallback();
    static curl_write_callback getHeaderCallback();
    static curl_xferinfo_callback getProgressCallback();
    static curl_read_callback getReadChunkCallback();

private:
    template <typename T>
    void setOption(CURLoption option, T value);
    // Connect time-out, low-speed abort and TLS trust; verification is never switched off.
    void applySettings(const TransferSettings& settings);
    void setVerbose(bool verbose);
    // The options every single request sets, then the request itself; `headers` and `out` are
    // the caller's and must outlive it.
    http::Response transfer(const http::RequestInfo& info, const ListWrapper& headers,
                            std::ostream& out, Progress progress, std::int64_t timeout,
                            bool verbose, const TransferSettings& settings);

    void setRewind(BodyRewind rewind);
    // Hands a small chunk's bytes to the library to send with the head; false leaves the
    // chunk to be read while it is sent.
    bool sendWithHead(Chunk& chunk);

    std::unique_ptr<CURL, decltype(&cleanupCurlEasy)> m_handle;
    std::unique_ptr<BodyRewind> m_rewind = std::make_unique<BodyRewind>();  // stays put on a move
    std::unique_ptr<char[]> m_body;  // a chunk sent with the head; stays put on a move
};

// Bytes from the stream's position to its end, the position left unchanged; absent when the
// stream cannot report or change positions.
std::optional<std::uint64_t> bytesLeft(std::istream& stream);

}  // namespace cxnet::curl
