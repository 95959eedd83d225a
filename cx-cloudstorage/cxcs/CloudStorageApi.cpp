#include "cxcs/CloudStorageApi.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "cxcs/CloudStorageLog.h"
#include "cxcs/CxCloudstorageException.h"
#include "cxcs/internal/BoundedSink.h"
#include "cxcs/internal/QueryParam.h"
#include "cxcs/internal/Replies.h"
#include "cxlog/Log.h"
#include "cxnet/Request.h"

namespace cxcs {

using cxnet::client::payload;
using cxnet::http::RequestType;
using nlohmann::json;

namespace {
constexpr std::string_view kQuotasPath = "/v1/quotas/self";
constexpr std::string_view kObjectsPath = "/v1/uploaded-objects";
constexpr std::string_view kUploadUrlsPath = "/v1/urls/uploads";
constexpr std::string_view kDownloadUrlsPath = "/v1/urls/downloads";

payload apiCall(RequestType type, std::string uri, std::string body = {}) {
    return payload{true, type, std::move(uri), std::move(body)};
}

}  // namespace

CloudStorageApi::CloudStorageApi() : BaseAPI(kStagingUrl) {}

CloudStorageApi::CloudStorageApi(cxnet::http::AuthData auth, std::string baseUrl,
                                 cxnet::TransferSettings settings)
    : BaseAPI(std::move(baseUrl), std::move(auth), std::move(settings)) {}

CloudStorageApi::CloudStorageApi(cxnet::http::AuthData auth, BackendEnvironmentType environment)
    : BaseAPI(environment == BackendEnvironmentType::Production ? kProdUrl : kStagingUrl,
              std::move(auth)) {}

CloudStorageApi::~CloudStorageApi() = default;

void CloudStorageApi::setRetryDelay(std::chrono::milliseconds delay) {
    m_retryDelay = delay;
}

CloudStorageApi::Quotas CloudStorageApi::getQuotas() const {
    const auto request = apiCall(RequestType::Get, std::string(kQuotasPath));
    const auto response = sendRequest(request);
    handleResponse(request, response);
    return internal::parseQuotas(response.body);
}

void CloudStorageApi::deleteObjects(const std::vector<cxuuid::CloudFileID>& ids) const {
    if (ids.empty()) {
        return;
    }
    std::string joined;
    for (const auto& id : ids) {
        if (!joined.empty()) {
            joined += ',';
        }
        joined += id.toString();
    }
    cxlog::log(cxlog::Level::info, kCloudStorageLog, "Delete objects '{}'", joined);
    const auto request = apiCall(RequestType::Delete,
                                 internal::uriWithQueries(kObjectsPath, {{"object_ids", joined}}));
    handleResponse(request, sendRequest(request));
}

void CloudStorageApi::deleteAllObjects(const cxuuid::LockerID& lockerId) const {
    cxlog::log(cxlog::Level::info, kCloudStorageLog, "Delete objects in locker '{}'",
               lockerId.toString());
    const auto request =
        apiCall(RequestType::Delete,
                internal::uriWithQueries(kObjectsPath, {{"locker_id", lockerId.toString()}}));
    handleResponse(request, sendRequest(request));
}

namespace {

// Checked before the status: the transfer the sink stopped reports only a write error.
void requireWithinBound(const internal::BoundedSink& sink) {
    if (sink.exceeded()) {
        throw CxCloudstorageException(
            CxCloudstorageException::InvalidCloudStorageResponse,
            fmt::format("Invalid cloud storage response. The object is larger than the expected "
                        "{} bytes",
                        sink.limit()));
    }
}

}  // namespace

void CloudStorageApi::downloadFileAsStream(std::string_view url, std::ofstream& stream,
                                           std::shared_ptr<cxutil::Progress> progress,
                                           std::uint64_t maxBytes) const {
    const cxnet::http::RequestInfo info(RequestType::Get, url);
    const cxnet::Request request(info, std::move(progress), 0, false, transferSettings());
    internal::BoundedSink sink(stream, maxBytes);
    std::ostream bounded(&sink);
    const auto response = request.sendRequest(std::nullopt, bounded);
    requireWithinBound(sink);
    handleResponse(info, response);
}

std::string CloudStorageApi::downloadFileAsText(std::string_view url,
                                                std::shared_ptr<cxutil::Progress> progress,
                                                std::uint64_t maxBytes) const {
    const cxnet::http::RequestInfo info(RequestType::Get, url);
    const cxnet::Request request(info, std::move(progress), 0, false, transferSettings());
    std::string body;
    internal::BoundedSink sink(body, maxBytes);
    std::ostream bounded(&sink);
    const auto response = request.sendRequest(std::nullopt, bounded);
    requireWithinBound(sink);
    handleResponse(info, response);
    return body;
}

cxnet::http::MultiResponse CloudStorageApi::uploadFile(
    const std::vector<cxnet::http::ChunkUploadRequestData>& chunks,
    std::shared_ptr<cxutil::Progress> progress) const {
    if (chunks.empty()) {
        return {};
    }
    const cxnet::Request request(chunks, std::move(progress), 0, false, transferSettings());
    auto result = request.multiUploadRequest();
    if (result.multiCode && *result.multiCode != 0) {
        throw CxCloudstorageException(
            CxCloudstorageException::FailedToSendFilesToCloudStorage,
            fmt::format("Failed to send files to cloud storage using multipart upload. Curl "
                        "internal code: {}",
                        *result.multiCode));
    }
    return result;
}

std::vector<v1::FileUploadResponse> CloudStorageApi::requestFileUpload(
    std::span<const v1::InputFileUploadRequest> requests) const {
    json objects = json::array();
    for (const auto& r : requests) {
        objects.push_back({{"parts_count", r.parts_count}});
    }
    const auto request = apiCall(RequestType::Post, std::string(kUploadUrlsPath),
                                 json{{"uploadable_objects", objects}}.dump());
    const auto response = sendRequest(request);
    handleResponse(request, response);
    return internal::parseUploads(response.body);
}

std::vector<v1::UploadedObject> CloudStorageApi::completeFileUpload(
    std::span<const v1::InputFileUploadFinalization> finalizations, std::uint64_t retries) const {
    json objects = json::array();
    for (const auto& f : finalizations) {
        json parts = json::array();
        for (const auto& part : f.completed_upload_parts) {
            parts.push_back({{"etag", part.etag}, {"part_number", part.part_number}});
        }
        objects.push_back({{"completed_upload_parts", std::move(parts)},
                           {"locker_id", f.locker_id.toString()},
                           {"upload_id", f.upload_id}});
    }
    const auto request = apiCall(RequestType::Post, std::string(kObjectsPath),
                                 json{{"creatable_objects", std::move(objects)}}.dump());
    // Completion is a POST: a failed attempt may have reached the service, so repeating it at
    // once would meet the same trouble. The service treats a repeat of one upload id as the
    // same completion.
    auto delay = m_retryDelay;
    for (std::uint64_t attempt = 0;; ++attempt) {
        try {
            const auto response = sendRequest(request);
            handleResponse(request, response);
            return internal::parseUploadedObjects(response.body);
        } catch (const std::exception& e) {
            if (attempt >= retries) {
                throw;
            }
            cxlog::log(cxlog::Level::warning, kCloudStorageLog,
                       "Completing the upload failed, attempt {} of {}: {}", attempt + 1,
                       retries + 1, e.what());
        }
        std::this_thread::sleep_for(delay);
        delay = std::min(delay * 2, std::chrono::milliseconds(5000));
    }
}

std::vector<v1::FileDownloadObjectResponse> CloudStorageApi::requestFileDownload(
    std::span<const cxuuid::CloudFileID> ids) const {
    json texts = json::array();
    for (const auto& id : ids) {
        cxlog::log(cxlog::Level::info, kCloudStorageLog, "Request file download '{}'",
                   id.toString());
        texts.push_back(id.toString());
    }
    const auto request = apiCall(RequestType::Post, std::string(kDownloadUrlsPath),
                                 json{{"uploaded_object_ids", std::move(texts)}}.dump());
    const auto response = sendRequest(request);
    handleResponse(request, response);
    return internal::parseDownloads(response.body);
}

std::optional<std::string> CloudStorageApi::getObjectsFirstPage(const cxuuid::LockerID& lockerId,
                                                                std::set<Object>& objects,
                                                                std::int32_t pageSize) const {
    return readObjectPage(
        internal::uriWithQueries(kObjectsPath,
                                 {{"locker_id", lockerId.toString()}, {"limit", pageSize}}),
        objects);
}

std::optional<std::string> CloudStorageApi::getObjectsPage(std::string_view page,
                                                           std::set<Object>& objects) const {
    return readObjectPage(std::string(page), objects);
}

std::optional<std::string> CloudStorageApi::readObjectPage(std::string uri,
                                                           std::set<Object>& objects) const {
    const auto request = apiCall(RequestType::Get, std::move(uri));
    const auto response = sendRequest(request);
    handleResponse(request, response);
    return internal::parseObjectPage(response.body, objects);
}

}  // namespace cxcs
