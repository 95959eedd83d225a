#include "cxnet/curl/CurlWrapper.h"

#include <fmt/format.h>

#include <algorithm>
#include <sstream>
#include <string_view>
#include <utility>

#include "cxlog/Log.h"
#include "cxnet/CxNetException.h"
#include "cxnet/Utils.h"
#include "cxnet/curl/HandlePool.h"
#include "cxnet/curl/TransferLog.h"
#include "cxutil/Progress.h"

namespace cxnet::curl {

void cleanupCurlEasy(CURL* handle) noexcept {
    HandlePool::give(handle);
}

CURL* initCurlEasy() noexcept {
    return static_cast<CURL*>(HandlePool::take());
}

std::string toString(CURLcode code) {
    return code == CURLE_OK ? std::string{} : std::string(curl_easy_strerror(code));
}

std::string toString(curl_infotype type) {
    switch (type) {
        case CURLINFO_TEXT:
            return "== Info";
        case CURLINFO_HEADER_IN:
            return "<= Recv header";
        case CURLINFO_HEADER_OUT:
            return "=> Send header";
        case CURLINFO_DATA_IN:
            return "<= Recv data";
        case CURLINFO_DATA_OUT:
            return "=> Send data";
        case CURLINFO_SSL_DATA_IN:
            return "<= Recv SSL data";
        case CURLINFO_SSL_DATA_OUT:
            return "=> Send SSL data";
        default:
            return {};
    }
}

std::optional<std::uint64_t> bytesLeft(std::istream& stream) {
    if (stream.eof() && !stream.fail()) {
        stream.clear();  // a stream read exactly to its end may still be measured
    }
    const auto here = stream.tellg();
    if (here < 0) {
        return std::nullopt;
    }
    stream.seekg(0, std::ios::end);
    const auto end = stream.tellg();
    stream.seekg(here);
    if (end < 0 || !stream) {
        stream.clear();
        stream.seekg(here);
        return std::nullopt;
    }
    return end > here ? static_cast<std::uint64_t>(end - here) : 0;
}

namespace {

std::size_t readStream(char* buffer, std::size_t size, std::size_t count, void* data) {
    try {
        auto& stream = *static_cast<std::istream*>(data);
        const auto left = bytesLeft(stream);
        if (!left) {
            return CURL_READFUNC_ABORT;
        }
        const std::uint64_t n = std::min<std::uint64_t>(*left, size * count);
        if (n > 0) {
            stream.read(buffer, static_cast<std::streamsize>(n));
            if (static_cast<std::uint64_t>(stream.gcount()) != n) {
                return CURL_READFUNC_ABORT;  // never send fewer bytes than announced
            }
        }
        return n;
    } catch (...) {
        return CURL_READFUNC_ABORT;
    }
}

// The next n bytes of the chunk from its shared stream; false when the source has fewer.
bool readFromChunk(const Chunk& chunk, char* buffer, std::uint64_t n) {
    auto& stream = *chunk.stream;
    stream.clear();
    stream.seekg(static_cast<std::streamoff>(chunk.start));
    stream.read(buffer, static_cast<std::streamsize>(n));
    return static_cast<std::uint64_t>(stream.gcount()) == n;
}

std::size_t readChunk(char* buffer, std::size_t size, std::size_t count, void* data) {
    try {
        auto& chunk = *static_cast<Chunk*>(data);
        const std::uint64_t n = std::min<std::uint64_t>(chunk.end - chunk.start, size * count);
        if (n > 0) {
            if (!readFromChunk(chunk, buffer, n)) {
                return CURL_READFUNC_ABORT;  // the source shrank: fail the chunk, not corrupt it
            }
            chunk.start += n;
        }
        return n;
    } catch (...) {
        return CURL_READFUNC_ABORT;
    }
}

int rewindBody(void* data, curl_off_t offset, int origin) {
    try {
        const auto& rewind = *static_cast<const BodyRewind*>(data);
        if (origin != SEEK_SET || offset < 0) {
            return CURL_SEEKFUNC_CANTSEEK;
        }
        const std::uint64_t to = rewind.origin + static_cast<std::uint64_t>(offset);
        if (rewind.chunk != nullptr) {
            if (to > rewind.chunk->end) {
                return CURL_SEEKFUNC_FAIL;
            }
            rewind.chunk->start = to;
            return CURL_SEEKFUNC_OK;
        }
        if (rewind.stream == nullptr) {
            return CURL_SEEKFUNC_CANTSEEK;
        }
        rewind.stream->clear();
        rewind.stream->seekg(static_cast<std::streamoff>(to));
        return *rewind.stream ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
    } catch (...) {
        return CURL_SEEKFUNC_FAIL;
    }
}

std::size_t writeStream(char* data, std::size_t size, std::size_t count, void* userdata) {
    const std::size_t n = size * count;
    try {
        auto& stream = *static_cast<std::ostream*>(userdata);
        stream.write(data, static_cast<std::streamsize>(n));
        // A stream that failed (disk full) would leave a cut-off download reported as whole.
        return stream ? n : 0;
    } catch (...) {
        return 0;
    }
}

std::size_t collectHeader(char* data, std::size_t size, std::size_t count, void* userdata) {
    const std::size_t n = size * count;
    try {
        static_cast<std::vector<std::string>*>(userdata)->emplace_back(data, n);
        return n;
    } catch (...) {
        return 0;
    }
}

int reportProgress(void* data, curl_off_t downloadTotal, curl_off_t downloaded,
                   curl_off_t uploadTotal, curl_off_t uploaded) {
    try {
        const auto progress = *static_cast<CurlWrapper::Progress*>(data);
        if (!progress) {
            return 0;
        }
        if (!progress->isInitialized()) {
            const curl_off_t total = downloadTotal + uploadTotal;
            if (total <= 0) {
                return 0;
            }
            progress->init(static_cast<std::uint64_t>(total));
        }
        const curl_off_t done = downloaded + uploaded;
        if (done > 0) {
            progress->update(static_cast<std::uint64_t>(done));
        }
    } catch (...) {
        // Progress is never a reason to abort a transfer.
    }
    return 0;
}

int logTransfer(CURL*, curl_infotype type, char* data, std::size_t size, void*) {
    try {
        const std::string_view raw(data, size);
        const bool header = type == CURLINFO_HEADER_IN || type == CURLINFO_HEADER_OUT;
        std::string text;
        if (header) {
            text = redactHeaders(rstrip(std::string(raw), http::kLineEndings));
        } else if (type == CURLINFO_TEXT) {
            text = redactUrls(rstrip(std::string(raw), http::kLineEndings));
        } else {
            // Bodies may hold user data or tokens: only their size is logged.
            text = fmt::format("{} bytes", size);
        }
        cxlog::log(header ? cxlog::Level::info : cxlog::Level::debug, kLogCategory, "{}{}{}",
                   toString(type), type == CURLINFO_TEXT ? ": " : "\n", text);
    } catch (...) {
    }
    return 0;
}

// Above this a body is worth the server's go-ahead before it is sent, as the library does for
// its own forms.
constexpr std::uint64_t kMaxBodyWithoutExpect = 1 << 20;

// A chunk up to this size is read up front and goes out in the same write as the head (the
// library puts a body of this size with the head), not in a write of its own.
constexpr std::uint64_t kMaxBodyWithHead = 64 * 1024;

bool hasHeader(const std::vector<std::string>& lines, std::string_view name) {
    return std::ranges::any_of(lines, [name](const std::string& line) {
        const auto colon = line.find(':');
        return colon != std::string::npos &&
               equalsIgnoringCase(std::string_view(line).substr(0, colon), name);
    });
}

// Lines run together as the log shows them, each masked on its own first.
std::string redactedJoin(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += redactHeaders(line);
    }
    return text;
}

}  // namespace

namespace {

void cleanupCurlEasyInMulti(CURL* handle) noexcept {
    HandlePool::giveForMulti(handle);
}

}  // namespace

CurlWrapper::CurlWrapper() : CurlWrapper(Use::Single) {}

CurlWrapper::CurlWrapper(Use use)
    : m_handle(use == Use::Single ? initCurlEasy()
                                  : static_cast<CURL*>(HandlePool::takeForMulti()),
               use == Use::Single ? &cleanupCurlEasy : &cleanupCurlEasyInMulti) {
    if (!m_handle) {
        throw CxNetException(CxNetException::CurlEasyInit, "Failed to create easy CURL session");
    }
}

CURLcode CurlWrapper::perform() {
    return curl_easy_perform(m_handle.get());
}

void CurlWrapper::throwErrorCode(CURLcode code) {
    throw CxNetException(CxNetException::CurlInternalError, toString(code));
}

template <typename T>
void CurlWrapper::setOption(CURLoption option, T value) {
    if (const CURLcode code = curl_easy_setopt(m_handle.get(), option, value); code != CURLE_OK) {
        throwErrorCode(code);
    }
}

void CurlWrapper::setRewind(BodyRewind rewind) {
    *m_rewind = rewind;
    setOption(CURLOPT_SEEKDATA, static_cast<void*>(m_rewind.get()));
    setOption(CURLOPT_SEEKFUNCTION, &rewindBody);
}

void CurlWrapper::applySettings(const TransferSettings& settings) {
    setOption(CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings.connectTimeout.count()));
    setOption(CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(settings.lowSpeedLimit));
    setOption(CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.lowSpeedTime.count()));
    // Without it curl swaps the SIGPIPE handler in and out around every step of a transfer.
    // Its sends pass MSG_NOSIGNAL, and its resolver runs on a thread, so no signal is needed.
    setOption(CURLOPT_NOSIGNAL, 1L);
    setOption(CURLOPT_SSL_VERIFYPEER, 1L);
    setOption(CURLOPT_SSL_VERIFYHOST, 2L);
    if (settings.caBundle) {
        setOption(CURLOPT_CAINFO, settings.caBundle->c_str());
    }
}

curl_read_callback CurlWrapper::getReadCallback() {
    return &readStream;
}
curl_write_callback CurlWrapper::getWriteCallback() {
    return &writeStream;
}
curl_write_callback CurlWrapper::getHeaderCallback() {
    return &collectHeader;
}
curl_xferinfo_callback CurlWrapper::getProgressCallback() {
    return &reportProgress;
}
void CurlWrapper::setVerbose(bool verbose) {
    // Verbose curl formats a text for every step of every request: only when it is logged.
    setOption(CURLOPT_VERBOSE, verbose ? 1L : 0L);
    setOption(CURLOPT_DEBUGFUNCTION,
              verbose ? &logTransfer : static_cast<curl_debug_callback>(nullptr));
}
curl_read_callback CurlWrapper::getReadChunkCallback() {
    return &readChunk;
}

void CurlWrapper::addCallback(Progress& progress) {
    setOption(CURLOPT_XFERINFODATA, static_cast<void*>(&progress));
    setOption(CURLOPT_XFERINFOFUNCTION, getProgressCallback());
    setOption(CURLOPT_NOPROGRESS, 0L);
}

std::uint16_t CurlWrapper::responseCode() const {
    long code = 0;
    if (const CURLcode result = curl_easy_getinfo(m_handle.get(), CURLINFO_RESPONSE_CODE, &code);
        result != CURLE_OK) {
        throwErrorCode(result);
    }
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(code) & 0xffff);
}

http::Response CurlWrapper::perform(const http::RequestInfo& info, std::istream& in,
                                    std::ostream& out, Progress progress, std::int64_t timeout,
                                    bool verbose, const TransferSettings& settings) {
    ListWrapper headerList(info.headers);
    const auto size = bytesLeft(in);
    if (!size) {
        throw CxNetException(CxNetException::RequestBodyUnmeasurable,
                             "Failed to measure the size of the request body stream");
    }
    if (*size > 0 && *size <= kMaxBodyWithoutExpect && !hasHeader(info.headers, "expect")) {
        // The library asks every upload to wait for "100 Continue" first: a round trip more
        // per request, and a second's stall where a server does not answer it.
        headerList.append("Expect:");
    }
    setOption(CURLOPT_READDATA, static_cast<void*>(&in));
    setOption(CURLOPT_READFUNCTION, getReadCallback());
    setRewind({&in, nullptr, static_cast<std::uint64_t>(static_cast<std::streamoff>(in.tellg()))});
    setOption(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(*size));
    setOption(CURLOPT_UPLOAD, *size > 0 ? 1L : 0L);
    return transfer(info, headerList, out, std::move(progress), timeout, verbose, settings);
}

http::Response CurlWrapper::perform(const http::RequestInfo& info,
                                    const std::optional<std::string>& body, std::ostream& out,
                                    Progress progress, std::int64_t timeout, bool verbose,
                                    const TransferSettings& settings) {
    if (!body || body->empty()) {
        std::istringstream none;
        return perform(info, none, out, std::move(progress), timeout, verbose, settings);
    }
    // A body held in memory goes out with the head, in one write, and needs no rewinding.
    ListWrapper headerList(info.headers);
    if (!hasHeader(info.headers, "content-type")) {
        headerList.append("Content-Type:");  // not the form type the library would name
    }
    setOption(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    setOption(CURLOPT_POSTFIELDS, body->data());
    return transfer(info, headerList, out, std::move(progress), timeout, verbose, settings);
}

http::Response CurlWrapper::transfer(const http::RequestInfo& info, const ListWrapper& headers,
                                     std::ostream& out, Progress progress, std::int64_t timeout,
                                     bool verbose, const TransferSettings& settings) {
    std::vector<std::string> responseHeaders;
    setOption(CURLOPT_WRITEDATA, static_cast<void*>(&out));
    setOption(CURLOPT_WRITEFUNCTION, getWriteCallback());
    if (progress) {
        addCallback(progress);
    }
    setOption(CURLOPT_HEADERDATA, static_cast<void*>(&responseHeaders));
    setOption(CURLOPT_HEADERFUNCTION, getHeaderCallback());
    setOption(CURLOPT_HTTPHEADER, headers.getSlist());
    setOption(CURLOPT_URL, info.url.c_str());
    setOption(CURLOPT_CUSTOMREQUEST, http::toString(info.requestType).c_str());
    setOption(CURLOPT_TIMEOUT, static_cast<long>(timeout));
    setVerbose(verbose);
    applySettings(settings);

    const CURLcode result = perform();
    const std::uint16_t status = responseCode();

    if (progress) {
        if (!progress->isInitialized()) {
            progress->init(1);
        }
        progress->finish();
    }
    if (verbose) {
        cxlog::log(cxlog::Level::debug, kLogCategory, "Request URL: {}", withoutQuery(info.url));
        cxlog::log(cxlog::Level::debug, kLogCategory, "Request headers: {}",
                   redactedJoin(info.headers));
        cxlog::log(cxlog::Level::debug, kLogCategory, "Response headers: {}",
                   redactedJoin(responseHeaders));
    }

    http::Response response;
    response.responseCode = status;
    response.curlCode = static_cast<std::uint64_t>(result);
    response.headers = std::move(responseHeaders);
    return response;
}

http::Response CurlWrapper::perform(const http::RequestInfo& info,
                                    const std::optional<std::string>& body, Progress progress,
                                    std::int64_t timeout, bool verbose,
                                    const TransferSettings& settings) {
    std::ostringstream out;
    auto response = perform(info, body, out, std::move(progress), timeout, verbose, settings);
    response.body = std::move(out).str();
    return response;
}

http::Response CurlWrapper::perform(const http::RequestInfo& info, std::istream& in,
                                    Progress progress, std::int64_t timeout, bool verbose,
                                    const TransferSettings& settings) {
    std::ostringstream out;
    auto response = perform(info, in, out, std::move(progress), timeout, verbose, settings);
    response.body = std::move(out).str();
    return response;
}

bool CurlWrapper::sendWithHead(Chunk& chunk) {
    const std::uint64_t size = chunk.size();
    if (size == 0 || size > kMaxBodyWithHead) {
        return false;
    }
    auto body = std::make_unique_for_overwrite<char[]>(size);
    try {
        if (!readFromChunk(chunk, body.get(), size)) {
            return false;  // read while sending, which fails the chunk as a short source does
        }
    } catch (...) {
        return false;
    }
    setOption(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
    setOption(CURLOPT_POSTFIELDS, body.get());
    m_body = std::move(body);
    chunk.start = chunk.end;
    return true;
}

void CurlWrapper::prepareMultiPartRequest(const http::RequestInfo& info, Chunk& chunk,
                                          const ListWrapper& headers, std::ostream& out,
                                          std::vector<std::string>& responseHeaders,
                                          std::int64_t timeout, bool verbose,
                                          const TransferSettings& settings) {
    if (!sendWithHead(chunk)) {
        setOption(CURLOPT_READDATA, static_cast<void*>(&chunk));
        setOption(CURLOPT_READFUNCTION, getReadChunkCallback());
        setRewind({nullptr, &chunk, chunk.start});
        setOption(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(chunk.end - chunk.start));
        setOption(CURLOPT_UPLOAD, 1L);
    }
    setOption(CURLOPT_WRITEDATA, static_cast<void*>(&out));
    setOption(CURLOPT_WRITEFUNCTION, getWriteCallback());
    setOption(CURLOPT_HEADERDATA, static_cast<void*>(&responseHeaders));
    setOption(CURLOPT_HEADERFUNCTION, getHeaderCallback());
    setOption(CURLOPT_HTTPHEADER, headers.getSlist());
    setOption(CURLOPT_URL, info.url.c_str());
    setOption(CURLOPT_CUSTOMREQUEST, http::toString(info.requestType).c_str());
    setOption(CURLOPT_TIMEOUT, static_cast<long>(timeout));
    setVerbose(verbose);
    applySettings(settings);
}

}  // namespace cxnet::curl
