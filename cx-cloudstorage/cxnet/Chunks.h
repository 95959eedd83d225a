#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "cxnet/http/Http.h"

namespace cxnet {

inline constexpr std::uint64_t kMinChunkSize = 5'000'000;
inline constexpr std::uint64_t kMaxChunkSize = 5'000'000'000;

// A byte range of a shared stream. `start` advances while the chunk is sent and ends equal to
// `end`. Copies share the stream.
struct Chunk {
    std::shared_ptr<std::istream> stream;
    std::uint64_t start = 0;
    std::uint64_t end = 0;

    std::uint64_t size() const { return end - start; }
};

struct StreamChunks {
    std::vector<Chunk> chunks;  // in offset order
    std::uint64_t totalSize = 0;
};

// Chunks of chunkSize bytes (the last one shorter); a total of 0 gives one empty chunk. Each
// chunk reads through its own newly opened stream on the file.
// Throws CxNetException InvalidChunkSizeRequested for a size outside [5000000, 5000000000],
// ChunkSourceUnreadable when the file cannot be opened or measured.
StreamChunks splitFileToChunks(const std::filesystem::path& file, std::uint64_t chunkSize);

// The same split over one shared stream, which must support absolute positioning.
StreamChunks splitStreamToChunks(std::shared_ptr<std::istream> stream, std::uint64_t totalSize,
                                 std::uint64_t chunkSize);

}  // namespace cxnet

namespace cxnet::http {

struct ChunkUploadRequestData {
    RequestInfo requestInfo;
    Chunk chunk;
};

// PUT to the URL with "Expect:", the octet-stream Content-Type line and, when given and set,
// the Authorization line. Throws InvalidUrl.
RequestInfo chunkUploadRequestInfo(std::string_view url,
                                   const std::optional<AuthData>& auth = std::nullopt);

// Pairs request i with chunk i. Throws RequestChunkSizeMismatch when the lengths differ.
std::vector<ChunkUploadRequestData> createMultiUploadRequestData(
    const std::vector<RequestInfo>& requests, const std::vector<Chunk>& chunks);

}  // namespace cxnet::http
