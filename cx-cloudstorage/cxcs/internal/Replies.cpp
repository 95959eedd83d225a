#include "cxcs/internal/Replies.h"

#include <nlohmann/json.hpp>

#include "cxcs/CloudStorageLog.h"
#include "cxjson/Json.h"
#include "cxjson/Keys.h"
#include "cxlog/Log.h"
#include "cxutil/Time.h"

namespace cxcs::internal {

namespace keys = cxjson::keys::cloudstorage;
using nlohmann::json;

namespace {

constexpr std::string_view kDateFormat = "%FT%T";

std::chrono::system_clock::time_point readTime(const json& object) {
    return cxutil::fromDateString(cxjson::getValue<std::string>(object, keys::kCreatedAtKey),
                                  kDateFormat);
}

template <typename Id>
Id readId(const json& object) {
    return Id::fromString(cxjson::getValue<std::string>(object, keys::kUploadedObjectIdKey));
}

}  // namespace

CloudStorageApi::Quotas parseQuotas(const std::optional<std::string>& body) {
    const auto reply = cxjson::parseResponse(body, true);
    cxlog::log(cxlog::Level::info, kCloudStorageLog, "Quota: '{}'", reply.dump());
    CloudStorageApi::Quotas quotas;
    quotas.available = cxjson::getValue<std::int64_t>(reply, keys::kAvailableKey);
    quotas.used = cxjson::getValue<std::uint64_t>(reply, keys::kUsedKey);
    quotas.limit = cxjson::getValue<std::uint64_t>(reply, keys::kLimitKey);
    return quotas;
}

std::vector<v1::FileUploadResponse> parseUploads(const std::optional<std::string>& body) {
    const auto uploads = cxjson::getArray(cxjson::parseResponse(body, true), keys::kUploadsKey);
    std::vector<v1::FileUploadResponse> result;
    result.reserve(uploads.size());
    for (const auto& element : uploads) {
        v1::FileUploadResponse upload;
        upload.upload_id = cxjson::getValue<std::string>(element, keys::kUploadIdKey);
        const auto parts = cxjson::getArray(element, keys::kUploadPartsKey);
        upload.upload_parts.reserve(parts.size());
        for (const auto& part : parts) {
            v1::PartUpload entry;
            // Read as a signed 32-bit number and widened, as the service numbers parts.
            entry.part_number = static_cast<std::uint64_t>(
                cxjson::getValue<std::int32_t>(part, keys::kPartNumberKey));
            entry.url = cxjson::getValue<std::string>(part, keys::kUrlKey);
            upload.upload_parts.push_back(std::move(entry));
        }
        result.push_back(std::move(upload));
    }
    return result;
}

std::vector<v1::UploadedObject> parseUploadedObjects(const std::optional<std::string>& body) {
    const auto objects =
        cxjson::getArray(cxjson::parseResponse(body, true), keys::kUploadedObjectsKey);
    std::vector<v1::UploadedObject> result;
    result.reserve(objects.size());
    for (const auto& element : objects) {
        v1::UploadedObject object;
        object.upload_id = cxjson::getValue<std::string>(element, keys::kUploadIdKey);
        object.uploaded_object_id = readId<cxuuid::CloudFileID>(element);
        object.created_at = readTime(element);
        result.push_back(std::move(object));
    }
    return result;
}

std::vector<v1::FileDownloadObjectResponse> parseDownloads(const std::optional<std::string>& body) {
    const auto downloads = cxjson::getArray(cxjson::parseResponse(body, true), keys::kDownloadsKey);
    std::vector<v1::FileDownloadObjectResponse> result;
    result.reserve(downloads.size());
    for (const auto& element : downloads) {
        v1::FileDownloadObjectResponse download;
        download.uploaded_object_id = readId<cxuuid::CloudFileID>(element);
        download.url = cxjson::getValue<std::string>(element, keys::kUrlKey);
        result.push_back(std::move(download));
    }
    return result;
}

std::optional<std::string> parseObjectPage(const std::optional<std::string>& body,
                                           std::set<CloudStorageApi::Object>& objects) {
    const json reply = body ? cxjson::parseResponse(body, false) : json(nullptr);
    for (const auto& element : cxjson::getArray(reply, keys::kItemsKey)) {
        CloudStorageApi::Object object;
        object.uploaded_object_id = readId<cxuuid::CloudFileID>(element);
        object.created_at = readTime(element);
        if (auto path = cxjson::getOptionalValue<std::string>(element, keys::kNextcloudPathKey)) {
            object.nextcloud_path = cxfs::RelativePath(*path);
        }
        objects.insert(std::move(object));
    }
    return cxjson::getOptionalValue<std::string>(reply, keys::kNextKey);
}

}  // namespace cxcs::internal
