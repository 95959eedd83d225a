/*
 * Fetches one object in two steps that share a DownloadState: prepareDownload asks the service for
 * a URL, then download transfers from it. A path in the state selects the way through a temporary
 * file that is renamed over the target; without one the bytes land in the state's data. Both steps
 * run inside downloadStep, which turns whatever they throw into FailedToPerformDownload. Files
 * left by a killed process are found again by their name prefix.
 */
#include "cxcs/v1/Download.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "cxcs/CloudStorageLog.h"
#include "cxcs/CxCloudstorageException.h"
#include "cxcs/internal/TemporaryFile.h"
#include "cxlog/Log.h"
#include "cxnet/Utils.h"

namespace cxcs::v1 {

namespace {

// Shared by download(), which names its temporary files with it, and removeDownloadLeftovers(),
// which searches for it; the two must agree or leftovers stay on disk.
constexpr std::string_view kLeftoverPrefix = ".cxdownload-";
constexpr std::string_view kFailedReason = "Failed to download file from cloud storage";

// Input and result of one download. The url is empty until prepareDownload() has run, and data is
// filled only when path is empty.
struct DownloadState {
    cxuuid::CloudFileID object_id;
    std::optional<std::string> path;
    std::optional<std::string> data;
    std::string url;
    std::shared_ptr<cxutil::Progress> progress;
    std::shared_ptr<CloudStorageApi> api;
    std::uint64_t max_bytes = 0;
};

// The one failure whose cause the caller is told: the service sent more than was expected.
class ObjectTooLarge : public std::runtime_error {
public:
    // A bound of 1000 gives "Object is larger than the expected 1000 bytes", which downloadStep()
    // passes on as the reason.
    explicit ObjectTooLarge(std::uint64_t bound)
        : std::runtime_error(fmt::format("Object is larger than the expected {} bytes", bound)) {}
};

// Asks for a single object and reads only the first answer, so an empty list has to be refused
// before front() is called.
void prepareDownload(const std::shared_ptr<DownloadState>& state) {
    const auto answers = state->api->requestFileDownload(std::span(&state->object_id, 1));
    if (answers.empty()) {
        throw std::runtime_error("no download URL in the answer");
    }
    // The bytes of another object must never land under this object's name.
    if (answers.front().uploaded_object_id != state->object_id) {
        throw std::runtime_error(fmt::format("download URL for object '{}' instead of '{}'",
                                             answers.front().uploaded_object_id.toString(),
                                             state->object_id.toString()));
    }
    state->url = answers.front().url;
}

// The transfer calls raise InvalidCloudStorageResponse only for a body past the bound.
template <typename Transfer>
void bounded(const DownloadState& state, Transfer&& transfer) {
    try {
        transfer();
    } catch (const CxCloudstorageException& e) {
        if (e.errorType() == CxCloudstorageException::InvalidCloudStorageResponse) {
            throw ObjectTooLarge(state.max_bytes);
        }
        // Other error types travel on unchanged, and downloadStep() logs them and hides their
        // cause.
        throw;
    }
}

void download(const std::shared_ptr<DownloadState>& state) {
    cxlog::log(cxlog::Level::info, kCloudStorageLog, "Download from '{}'",
               cxnet::withoutQuery(state->url));
    if (!state->path) {
        bounded(*state, [&] {
            state->data =
                state->api->downloadFileAsText(state->url, state->progress, state->max_bytes);
        });
        return;
    }
    const std::filesystem::path target(*state->path);
    // Beside the target, so that the rename stays on one file system; hidden by its dot.
    internal::TemporaryFile temporary(
        target.parent_path() /
        (std::string(kLeftoverPrefix) + cxuuid::toString(cxuuid::makeUuidV4())));
    {
        // The inner block ends the stream's life before the rename, and also before the temporary
        // file is removed when something throws.
        std::ofstream stream(temporary.path(), std::ios::binary | std::ios::trunc);
        if (!stream.is_open()) {
            throw std::runtime_error("cannot create the temporary file");
        }
        bounded(*state, [&] {
            state->api->downloadFileAsStream(state->url, stream, state->progress, state->max_bytes);
        });
        // Closing flushes what is still buffered, so a write error such as a full disk may show
        // only now. The check must come after it and before the rename, or a truncated file could
        // replace the target.
        stream.close();
        if (stream.fail()) {
            throw std::runtime_error("cannot write the temporary file");
        }
    }
    temporary.renameTo(target);
}

void throwFailed(const std::string& label, std::string_view reason) {
    throw CxCloudstorageException(
        CxCloudstorageException::FailedToPerformDownload,
        fmt::format("Failed to perform download of file '{}'. Reason: '{}'", label, reason));
}

// Runs one step and translates its errors. ObjectTooLarge is a runtime_error, so its handler has
// to stand before the one for std::exception, or its reason would be lost to the general one.
template <typename Step>
void downloadStep(const std::string& label, Step&& step) {
    try {
        step();
    } catch (const ObjectTooLarge& e) {
        throwFailed(label, e.what());
    } catch (const std::exception& e) {
        // The raised error names no cause; keep it in the log.
        cxlog::log(cxlog::Level::error, kCloudStorageLog, "Download of '{}' failed: {}", label,
                   e.what());
        throwFailed(label, kFailedReason);
    } catch (...) {
        throwFailed(label, kFailedReason);
    }
}

// The order is fixed, since the transfer needs the URL of the first step; when that step throws,
// the second does not start.
void run(const std::shared_ptr<DownloadState>& state, const std::string& label) {
    downloadStep(label, [&] { prepareDownload(state); });
    downloadStep(label, [&] { download(state); });
}

}  // namespace

void downloadToPath(const cxuuid::CloudFileID& objectId, cxfs::AbsolutePath target,
                    std::shared_ptr<cxutil::Progress> progress,
                    std::shared_ptr<CloudStorageApi> api, std::uint64_t maxBytes) {
    auto state = std::make_shared<DownloadState>(DownloadState{
        objectId, target.utf8(), std::nullopt, {}, std::move(progress), std::move(api), maxBytes});
    run(state, target.utf8());
}

std::string downloadDirect(const cxuuid::CloudFileID& objectId,
                           std::shared_ptr<cxutil::Progress> progress,
                           std::shared_ptr<CloudStorageApi> api, std::uint64_t maxBytes) {
    const std::string label = "data stream";
    auto state = std::make_shared<DownloadState>(DownloadState{
        objectId, std::nullopt, std::nullopt, {}, std::move(progress), std::move(api), maxBytes});
    run(state, label);
    std::string data;
    // value() throws if no data was stored; inside the step this too becomes
    // FailedToPerformDownload.
    downloadStep(label, [&] { data = state->data.value(); });
    return data;
}

// Looks at the folder's direct entries only. A name must have the prefix and belong to a regular
// file, so a directory with such a name is left alone.
void removeDownloadLeftovers(const cxfs::AbsolutePath& folder) noexcept {
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder.native(), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(kLeftoverPrefix) && it->is_regular_file(error)) {
            // A failed removal gets its own error code: it is logged and the scan goes on with the
            // next entry.
            std::error_code removal;
            std::filesystem::remove(it->path(), removal);
            if (removal) {
                cxlog::log(cxlog::Level::warning, kCloudStorageLog,
                           "Cannot remove the download leftover '{}': {}", name, removal.message());
            }
        }
    }
    // A folder that does not exist has no leftovers, so that case is not logged.
    if (error && error != std::errc::no_such_file_or_directory) {
        cxlog::log(cxlog::Level::warning, kCloudStorageLog,
                   "Cannot look for download leftovers: {}", error.message());
    }
}

}  // namespace cxcs::v1
