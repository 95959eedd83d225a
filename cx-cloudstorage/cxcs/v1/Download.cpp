#include "cxcs/v1/Download.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "cxcs/CxCloudstorageException.h"
#include "cxcs/internal/TemporaryFile.h"
#include "cxlog/Log.h"
#include "cxnet/Utils.h"

namespace cxcs::v1 {

namespace {

struct DownloadState {
    cxuuid::CloudFileID object_id;
    std::optional<std::string> path;
    std::optional<std::string> data;
    std::string url;
    std::shared_ptr<cxutil::Progress> progress;
    std::shared_ptr<CloudStorageApi> api;
};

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

void download(const std::shared_ptr<DownloadState>& state) {
    cxlog::log(cxlog::Level::info, "cloudstorage", "Download from '{}'",
               cxnet::withoutQuery(state->url));
    if (!state->path) {
        state->data = state->api->downloadFileAsText(state->url, state->progress);
        return;
    }
    const std::filesystem::path target(*state->path);
    // Beside the target, so that the rename stays on one file system; hidden by its dot.
    internal::TemporaryFile temporary(target.parent_path() /
                                      (".cxdownload-" + cxuuid::toString(cxuuid::makeUuidV4())));
    {
        std::ofstream stream(temporary.path(), std::ios::binary | std::ios::trunc);
        if (!stream.is_open()) {
            throw std::runtime_error("cannot create the temporary file");
        }
        state->api->downloadFileAsStream(state->url, stream, state->progress);
        stream.close();
        if (stream.fail()) {
            throw std::runtime_error("cannot write the temporary file");
        }
    }
    temporary.renameTo(target);
}

template <typename Step>
void guarded(const std::string& label, Step&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        // The raised error names no cause; keep it in the log.
        cxlog::log(cxlog::Level::error, "cloudstorage", "Download of '{}' failed: {}", label,
                   e.what());
        throw CxCloudstorageException(
            CxCloudstorageException::FailedToPerformDownload,
            fmt::format("Failed to perform download of file '{}'. Reason: '{}'", label,
                        "Failed to download file from cloud storage"));
    } catch (...) {
        throw CxCloudstorageException(
            CxCloudstorageException::FailedToPerformDownload,
            fmt::format("Failed to perform download of file '{}'. Reason: '{}'", label,
                        "Failed to download file from cloud storage"));
    }
}

void run(const std::shared_ptr<DownloadState>& state, const std::string& label) {
    guarded(label, [&] { prepareDownload(state); });
    guarded(label, [&] { download(state); });
}

}  // namespace

void downloadToPath(const cxuuid::CloudFileID& objectId, cxfs::AbsolutePath target,
                    std::shared_ptr<cxutil::Progress> progress,
                    std::shared_ptr<CloudStorageApi> api) {
    auto state = std::make_shared<DownloadState>(DownloadState{
        objectId, target.utf8(), std::nullopt, {}, std::move(progress), std::move(api)});
    run(state, target.utf8());
}

std::string downloadDirect(const cxuuid::CloudFileID& objectId,
                           std::shared_ptr<cxutil::Progress> progress,
                           std::shared_ptr<CloudStorageApi> api) {
    const std::string label = "data stream";
    auto state = std::make_shared<DownloadState>(DownloadState{
        objectId, std::nullopt, std::nullopt, {}, std::move(progress), std::move(api)});
    run(state, label);
    std::string data;
    guarded(label, [&] { data = state->data.value(); });
    return data;
}

}  // namespace cxcs::v1
