/*
 * Uploads a file or a block of memory in parts, through three stages that share one UploadState.
 * prepareUpload splits the source, checks the quota and obtains a URL for each chunk; upload sends
 * the chunks and repeats those that were not stored; finalizeUpload reports the entity tags and
 * receives the object's id. The order is fixed, as each stage reads what the one before left in
 * the state. run drives them through uploadStep, so a failure in any stage ends the upload with
 * FailedToPerformUpload.
 */
#include "cxcs/v1/Upload.h"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <variant>

#include "cxcs/CloudStorageLog.h"
#include "cxcs/CxCloudstorageException.h"
#include "cxlog/Log.h"
#include "cxnet/Chunks.h"
#include "cxnet/StreamBuffers.h"
#include "cxnet/http/Http.h"

namespace cxcs::v1 {

namespace {
constexpr std::string_view kDataLabel = "data stream";

// Source held in memory. stream_buffer stays null until prepareUpload() builds it over data.
struct StreamData {
    std::vector<std::byte> data;
    std::shared_ptr<cxnet::basic_istreambuf<char>> stream_buffer;
};

// One part of the upload. The request is kept after sending so that the same chunk can go out
// again in a later round.
struct ChunkInfo {
    ChunkInfo(std::uint64_t partNumber, std::string_view url, cxnet::Chunk chunk)
        : part_number(partNumber),
          request{cxnet::http::chunkUploadRequestInfo(url), std::move(chunk)} {}

    std::uint64_t part_number;
    cxnet::http::ChunkUploadRequestData request;
    std::optional<std::string> etag;  // empty while the part is pending
};

// Shared by all stages. run() fills in the source, the limits and the client; prepareUpload() adds
// total_size, chunks and the upload id; finalizeUpload() adds the object's id and creation time.
struct UploadState {
    std::variant<StreamData, cxfs::AbsolutePath> source;
    cxuuid::LockerID locker_id;
    std::uint64_t retries = 0;
    std::uint64_t chunk_size = 0;
    std::shared_ptr<cxutil::Progress> progress;
    std::shared_ptr<CloudStorageApi> api;
    UploadedObject uploaded_object;
    std::uint64_t total_size = 0;
    std::vector<ChunkInfo> chunks;

    // Name of the source in error messages: the file's path, or the fixed label for data from
    // memory.
    std::string label() const {
        const auto* path = std::get_if<cxfs::AbsolutePath>(&source);
        return path != nullptr ? path->utf8() : std::string(kDataLabel);
    }
};

[[noreturn]] void fail(const UploadState& state, std::string_view reason) {
    throw CxCloudstorageException(
        CxCloudstorageException::FailedToPerformUpload,
        fmt::format("Failed to perform upload of file '{}'. Reason: '{}'", state.label(), reason));
}

// The type set here does not reach the callers of uploadFile() and uploadData(): acceptPart()
// swallows the error, and elsewhere uploadStep() or finalizeUpload() replaces it.
[[noreturn]] void invalidResponse(std::string_view what) {
    throw CxCloudstorageException(CxCloudstorageException::InvalidCloudStorageResponse,
                                  fmt::format("Invalid cloud storage response. {}", what));
}

// Leaves one ChunkInfo per chunk in the state, each still without an entity tag. The quota is
// checked before the upload is requested, so none is opened for data that does not fit.
void prepareUpload(const std::shared_ptr<UploadState>& state) {
    cxnet::StreamChunks split;
    if (auto* data = std::get_if<StreamData>(&state->source)) {
        const auto* begin = reinterpret_cast<const char*>(data->data.data());
        data->stream_buffer =
            std::make_shared<cxnet::basic_istreambuf<char>>(begin, begin + data->data.size());
        // The stream shares ownership of its buffer, which the state keeps too.
        auto buffer = data->stream_buffer;
        // A std::istream does not own its buffer. The deleter holds a copy of the shared pointer,
        // so the buffer lives at least as long as the stream, whoever holds that last.
        auto stream = std::shared_ptr<std::istream>(new std::istream(buffer.get()),
                                                    [buffer](std::istream* s) { delete s; });
        split = cxnet::splitStreamToChunks(stream, data->data.size(), state->chunk_size);
    } else {
        split = cxnet::splitFileToChunks(std::get<cxfs::AbsolutePath>(state->source).native(),
                                         state->chunk_size);
    }
    state->total_size = split.totalSize;
    const auto lockerText = state->locker_id.toString();
    cxlog::log(cxlog::Level::info, kCloudStorageLog,
               "Prepare to upload {} bytes to '{}', chunks: {}", state->total_size, lockerText,
               split.chunks.size());

    const auto quotas = state->api->getQuotas();
    // The sign is tested before the cast: -1 would become 18,446,744,073,709,551,615 as an
    // unsigned 64-bit value, and every size would seem to fit. A size equal to the available space
    // is accepted.
    if (quotas.available < 0 || state->total_size > static_cast<std::uint64_t>(quotas.available)) {
        throw CxCloudstorageException(
            CxCloudstorageException::NoRequiredSpaceToUploadFiles,
            fmt::format("No required space to upload files. Required: {} bytes, available: {} "
                        "bytes",
                        state->total_size, quotas.available));
    }

    // For three chunks this asks for three parts, and the answer is accepted only with exactly
    // three.
    const InputFileUploadRequest request{split.chunks.size()};
    const auto uploads = state->api->requestFileUpload(std::span(&request, 1));
    if (uploads.empty()) {
        invalidResponse("No upload in the answer");
    }
    const auto& upload = uploads.front();
    // One part per chunk, or the object would be completed short or from parts never sent.
    if (upload.upload_parts.size() != split.chunks.size()) {
        invalidResponse(fmt::format("{} upload parts for {} chunks", upload.upload_parts.size(),
                                    split.chunks.size()));
    }
    state->uploaded_object.upload_id = upload.upload_id;
    state->chunks.reserve(upload.upload_parts.size());
    // Chunks and parts are paired by position, while the part number is the one the service gave.
    // It is sent back unchanged in finalizeUpload(), so it must not be replaced by the index.
    for (std::size_t i = 0; i < upload.upload_parts.size(); ++i) {
        state->chunks.emplace_back(upload.upload_parts[i].part_number, upload.upload_parts[i].url,
                                   split.chunks.at(i));
    }
}

// Stores the part's entity tag when the service stored the part; false when it did not.
bool acceptPart(ChunkInfo& chunk, const cxnet::http::Response& response) {
    // A refused part keeps its empty etag, which is how upload() knows to send it again.
    if (response.responseCode != 200) {
        return false;
    }
    // Header names are compared without case: under HTTP/2 they arrive in lower case.
    auto etag = cxnet::http::findHeaderValue(response.headers, "ETag");
    if (!etag || etag->empty()) {
        try {
            invalidResponse("Missing ETag header");
        } catch (const CxCloudstorageException&) {
            return false;  // logged when made; the part is sent again
        }
    }
    chunk.etag = std::move(*etag);
    return true;
}

// Works in rounds, each sending only the parts that have no entity tag yet. If two of five parts
// fail in the first round, the second sends just those two. An exception from the client is not
// retried here; it ends the stage.
void upload(const std::shared_ptr<UploadState>& state) {
    cxlog::log(cxlog::Level::info, kCloudStorageLog, "Upload {} bytes to '{}', upload id: '{}'",
               state->total_size, state->locker_id.toString(), state->uploaded_object.upload_id);
    for (std::uint64_t attempt = 0;; ++attempt) {
        // The first round is attempt 0, so retries = 3 allows four rounds and retries = 0 allows
        // one.
        if (attempt > state->retries) {
            fail(*state, "Failed to upload file to cloud storage");
        }
        // Both lists are filled together, so index i means the same part in pending, in requests
        // and in the responses. The pointers stay valid because state->chunks does not change its
        // size here.
        std::vector<ChunkInfo*> pending;
        std::vector<cxnet::http::ChunkUploadRequestData> requests;
        for (auto& chunk : state->chunks) {
            if (!chunk.etag) {
                pending.push_back(&chunk);
                requests.push_back(chunk.request);
            }
        }
        const auto result = state->api->uploadFile(requests, state->progress);
        bool succeeded = result.responses.size() == pending.size();
        // When there are fewer responses than parts, the parts past the last response stay pending
        // for the next round.
        for (std::size_t i = 0; i < pending.size(); ++i) {
            if (i >= result.responses.size()) {
                succeeded = false;
                break;
            }
            // acceptPart() must stand to the left of &&. With the operands swapped, the first
            // failure would skip it for the rest of the round, and parts that were stored would
            // lose their tags and be sent again.
            succeeded = acceptPart(*pending[i], result.responses[i]) && succeeded;
        }
        if (succeeded) {
            return;
        }
    }
}

// Whatever goes wrong in here, the failure carries the one fixed reason given in the handler.
void finalizeUpload(const std::shared_ptr<UploadState>& state) {
    try {
        InputFileUploadFinalization finalization;
        finalization.locker_id = state->locker_id;
        finalization.upload_id = state->uploaded_object.upload_id;
        for (const auto& chunk : state->chunks) {
            // upload() returns only once each chunk has its tag, so value() finds one; it would
            // throw otherwise.
            finalization.completed_upload_parts.emplace_back(chunk.part_number, chunk.etag.value());
        }
        cxlog::log(cxlog::Level::info, kCloudStorageLog,
                   "Finalize upload with {} parts, upload id: '{}'", state->chunks.size(),
                   state->uploaded_object.upload_id);
        const auto objects =
            state->api->completeFileUpload(std::span(&finalization, 1), state->retries);
        if (objects.empty()) {
            invalidResponse("No uploaded object in the answer");
        }
        // One finalization was sent, so the first object is taken as its answer. The upload id
        // stays the one from prepareUpload().
        state->uploaded_object.uploaded_object_id = objects.front().uploaded_object_id;
        state->uploaded_object.created_at = objects.front().created_at;
        cxlog::log(cxlog::Level::info, kCloudStorageLog,
                   "Upload finished with {} parts, object id: '{}', upload id: '{}'",
                   state->chunks.size(), state->uploaded_object.uploaded_object_id.toString(),
                   state->uploaded_object.upload_id);
    } catch (...) {
        fail(*state, "Could not complete file upload.");
    }
}

// Runs one stage and rewraps its errors under the source's label. The text of a standard exception
// is kept as the reason, but its type is not: lack of space also arrives as FailedToPerformUpload
// and is told apart only by its text.
template <typename Step>
void uploadStep(const std::string& label, Step&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        throw CxCloudstorageException(
            CxCloudstorageException::FailedToPerformUpload,
            fmt::format("Failed to perform upload of file '{}'. Reason: '{}'", label, e.what()));
    } catch (...) {
        throw CxCloudstorageException(
            CxCloudstorageException::FailedToPerformUpload,
            fmt::format("Failed to perform upload of file '{}'. Reason: '{}'", label,
                        "Failed to upload file to cloud storage for unknown reasons"));
    }
}

UploadResult run(std::variant<StreamData, cxfs::AbsolutePath> source,
                 const cxuuid::LockerID& lockerId, std::shared_ptr<cxutil::Progress> progress,
                 std::shared_ptr<CloudStorageApi> api, std::uint64_t chunkSize,
                 std::uint64_t retries) {
    // Taken before the first step, which moves the source away; the label is also needed while
    // there is no state yet.
    const std::string label = std::holds_alternative<cxfs::AbsolutePath>(source)
                                  ? std::get<cxfs::AbsolutePath>(source).utf8()
                                  : std::string(kDataLabel);
    std::shared_ptr<UploadState> state;
    uploadStep(label, [&] {
        state = std::make_shared<UploadState>();
        state->source = std::move(source);
        state->locker_id = lockerId;
        state->retries = retries;
        state->chunk_size = chunkSize;
        state->progress = std::move(progress);
        state->api = std::move(api);
        // Tested on the state's members, since the parameters have just been moved from. The later
        // stages use the client without testing it again.
        if (!state->progress || !state->api) {
            throw std::invalid_argument("progress tracker and client must be given");
        }
    });
    // A stage that throws leaves run() at once, so nothing is sent without a prepared upload and
    // nothing is finalized while parts are missing.
    uploadStep(label, [&] { prepareUpload(state); });
    uploadStep(label, [&] { upload(state); });
    uploadStep(label, [&] { finalizeUpload(state); });
    return UploadResult{state->uploaded_object.uploaded_object_id,
                        state->uploaded_object.created_at};
}

}  // namespace

// The path is copied into the state; the file itself is opened during preparation, so a file that
// cannot be read fails as an upload error.
UploadResult uploadFile(const cxfs::AbsolutePath& file, const cxuuid::LockerID& lockerId,
                        std::shared_ptr<cxutil::Progress> progress,
                        std::shared_ptr<CloudStorageApi> api, std::uint64_t chunkSize,
                        std::uint64_t retries) {
    return run(file, lockerId, std::move(progress), std::move(api), chunkSize, retries);
}

// Takes the bytes by value and moves them into the state, so a caller that moves its vector in
// avoids a copy. Errors name "data stream" in place of a path.
UploadResult uploadData(std::vector<std::byte> data, const cxuuid::LockerID& lockerId,
                        std::shared_ptr<cxutil::Progress> progress,
                        std::shared_ptr<CloudStorageApi> api, std::uint64_t chunkSize,
                        std::uint64_t retries) {
    return run(StreamData{std::move(data), nullptr}, lockerId, std::move(progress), std::move(api),
               chunkSize, retries);
}

}  // namespace cxcs::v1
