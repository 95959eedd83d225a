/*
 * Cuts a file or a stream into byte ranges and pairs them with the requests that send them. Both
 * public split functions hand the arithmetic to splitToChunks and pass it a factory, so they
 * differ in where a chunk's stream comes from: newly opened for a file, shared for a caller's
 * stream. createMultiUploadRequestData then joins chunks and requests by position, so both lists
 * must be in the same order.
 */
#include "cxnet/Chunks.h"

#include <fmt/format.h>

#include <fstream>
#include <functional>

#include "cxnet/CxNetException.h"

namespace cxnet {

namespace {

using ChunkFactory = std::function<Chunk(std::uint64_t size, std::uint64_t index)>;

// Example: 12000000 bytes in chunks of 5000000 give full = 2 and rest = 2000000, so the ranges are
// [0, 5000000), [5000000, 10000000) and [10000000, 12000000).
StreamChunks splitToChunks(std::uint64_t totalSize, std::uint64_t chunkSize,
                           const ChunkFactory& factory) {
    // Both limits are themselves allowed. The check also keeps a zero chunkSize away from the
    // division below.
    if (chunkSize < kMinChunkSize || chunkSize > kMaxChunkSize) {
        throw CxNetException(
            CxNetException::InvalidChunkSizeRequested,
            fmt::format("Requested chunk size: {} is out of expected range: ({}, {})", chunkSize,
                        kMinChunkSize, kMaxChunkSize));
    }
    StreamChunks result;
    result.totalSize = totalSize;
    // Without this case an empty source would give no chunk, and so nothing to send.
    if (totalSize == 0) {
        result.chunks.push_back(factory(0, 0));
        return result;
    }
    const std::uint64_t full = totalSize / chunkSize;
    const std::uint64_t rest = totalSize % chunkSize;
    result.chunks.reserve(full + (rest > 0 ? 1 : 0));
    for (std::uint64_t i = 0; i < full; ++i) {
        result.chunks.push_back(factory(chunkSize, i));
    }
    if (rest > 0) {
        result.chunks.push_back(factory(rest, full));
    }
    return result;
}

[[noreturn]] void throwUnreadable(const std::filesystem::path& file) {
    throw CxNetException(CxNetException::ChunkSourceUnreadable,
                         fmt::format("Failed to open file for chunked upload: '{}'", file.string()));
}

std::shared_ptr<std::ifstream> openFile(const std::filesystem::path& file) {
    auto stream = std::make_shared<std::ifstream>(file, std::ios::binary);
    // On some platforms opening a directory as an ifstream succeeds, so is_open alone does not
    // rule one out.
    if (!stream->is_open() || std::filesystem::is_directory(file)) {
        throwUnreadable(file);
    }
    return stream;
}

}  // namespace

StreamChunks splitFileToChunks(const std::filesystem::path& file, std::uint64_t chunkSize) {
    std::uint64_t totalSize = 0;
    {
        auto probe = openFile(file);
        probe->seekg(0, std::ios::end);
        const auto end = probe->tellg();
        // tellg gives -1 on failure, which the cast below would turn into a huge size.
        if (!*probe || end < 0) {
            throwUnreadable(file);
        }
        totalSize = static_cast<std::uint64_t>(end);
    }
    return splitToChunks(totalSize, chunkSize, [&](std::uint64_t size, std::uint64_t index) {
        // Also right for the shorter last chunk, as the ones before it are full.
        const std::uint64_t start = chunkSize * index;
        return Chunk{openFile(file), start, start + size};
    });
}

StreamChunks splitStreamToChunks(std::shared_ptr<std::istream> stream, std::uint64_t totalSize,
                                 std::uint64_t chunkSize) {
    return splitToChunks(totalSize, chunkSize, [&](std::uint64_t size, std::uint64_t index) {
        const std::uint64_t start = chunkSize * index;
        // The chunks share one read position, so a reader must seek to its own offset before
        // reading.
        return Chunk{stream, start, start + size};
    });
}

}  // namespace cxnet

namespace cxnet::http {

RequestInfo chunkUploadRequestInfo(std::string_view url, const std::optional<AuthData>& auth) {
    // A header name with nothing after the colon makes libcurl leave that header out, so the body
    // does not wait for a "100 Continue" answer.
    return RequestInfo(RequestType::Put, url, ContentType::OctetStream, auth, {"Expect:"});
}

std::vector<ChunkUploadRequestData> createMultiUploadRequestData(
    const std::vector<RequestInfo>& requests, const std::vector<Chunk>& chunks) {
    if (requests.size() != chunks.size()) {
        throw CxNetException(CxNetException::RequestChunkSizeMismatch,
                             "The number of chunks is different than number of request infos");
    }
    std::vector<ChunkUploadRequestData> result;
    result.reserve(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        result.push_back({requests[i], chunks[i]});
    }
    return result;
}

}  // namespace cxnet::http
