#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cxcs/v1/Records.h"
#include "cxfs/Path.h"
#include "cxnet/Chunks.h"
#include "cxnet/client/BaseAPI.h"
#include "cxuuid/Uuid.h"

namespace cxutil {
class Progress;
}

namespace cxcs {

enum class BackendEnvironmentType : std::int32_t { Production = 0, Staging = 1 };

inline constexpr const char* kProdUrl = "https://cloudstorage.cofferix.com/";
inline constexpr const char* kStagingUrl = "https://cloudstorage.staging.cofferix.com/";

// Client of the cloud-storage service's version-1 interface. The service never carries object
// bytes in its API calls: it hands out pre-signed URLs, and the bytes travel to and from them
// without the account's authorisation.
//
// Every operation blocks the calling thread. Failures: CxNetException for transfers, statuses
// of 400 and above, a missing authorisation and invalid URLs; CxJsonException for replies that
// lack a member or hold one of the wrong type (with the member's own error type); the UUID and
// path parsers' errors for ids and paths that do not parse. No lock of its own: see BaseAPI.
// Every operation is virtual so that a test or a caller may replace it.
class CloudStorageApi : public cxnet::client::BaseAPI {
public:
    struct Quotas {
        std::int64_t available = 0;  // may be negative
        std::uint64_t used = 0;
        std::uint64_t limit = 0;
    };

    // Ordered, and equivalent, by the object id alone.
    struct Object {
        cxuuid::CloudFileID uploaded_object_id;
        std::chrono::system_clock::time_point created_at;
        std::optional<cxfs::RelativePath> nextcloud_path;

        friend bool operator<(const Object& a, const Object& b) {
            return a.uploaded_object_id < b.uploaded_object_id;
        }
    };

    // Staging, without authorisation data: pre-signed URLs work, API calls raise AuthNotSet.
    CloudStorageApi();
    // Throws CxNetException AuthNotSet for an empty token.
    CloudStorageApi(cxnet::http::AuthData auth, std::string baseUrl,
                    cxnet::TransferSettings settings = cxnet::TransferSettings::fromEnvironment());
    // Production for 0, staging for any other value.
    CloudStorageApi(cxnet::http::AuthData auth, BackendEnvironmentType environment);
    ~CloudStorageApi() override;

    virtual Quotas getQuotas() const;
    // One request for the whole list (nothing for an empty one); batching is deleteObjects' in
    // cxcs/Objects.h.
    virtual void deleteObjects(const std::vector<cxuuid::CloudFileID>& ids) const;
    virtual void deleteAllObjects(const cxuuid::LockerID& lockerId) const;
    // The body goes into the stream as it arrives; after a failure the stream may hold part of
    // the object or the service's error text. A body longer than maxBytes stops the transfer at
    // that point with CxCloudstorageException InvalidCloudStorageResponse.
    virtual void downloadFileAsStream(std::string_view url, std::ofstream& stream,
                                      std::shared_ptr<cxutil::Progress> progress,
                                      std::uint64_t maxBytes) const;
    // For small objects: the whole body in memory, bounded as above.
    virtual std::string downloadFileAsText(std::string_view url,
                                           std::shared_ptr<cxutil::Progress> progress,
                                           std::uint64_t maxBytes) const;
    // One PUT per chunk, in parallel. Throws CxCloudstorageException
    // FailedToSendFilesToCloudStorage when the multi-transfer itself fails; the statuses of the
    // single responses are the caller's to read.
    virtual cxnet::http::MultiResponse uploadFile(
        const std::vector<cxnet::http::ChunkUploadRequestData>& chunks,
        std::shared_ptr<cxutil::Progress> progress) const;
    virtual std::vector<v1::FileUploadResponse> requestFileUpload(
        std::span<const v1::InputFileUploadRequest> requests) const;
    // Makes up to retries + 1 attempts with the same body, pausing between them (retryDelay,
    // doubled after each attempt); the last attempt's error propagates.
    virtual std::vector<v1::UploadedObject> completeFileUpload(
        std::span<const v1::InputFileUploadFinalization> finalizations,
        std::uint64_t retries) const;
    virtual std::vector<v1::FileDownloadObjectResponse> requestFileDownload(
        std::span<const cxuuid::CloudFileID> ids) const;
    // Fill the set (an id already there keeps its first object) and return the next page's
    // reference, if any.
    virtual std::optional<std::string> getObjectsFirstPage(const cxuuid::LockerID& lockerId,
                                                           std::set<Object>& objects,
                                                           std::int32_t pageSize) const;
    virtual std::optional<std::string> getObjectsPage(std::string_view page,
                                                      std::set<Object>& objects) const;

    // The pause before the first repeated completion; set it before the client is shared.
    void setRetryDelay(std::chrono::milliseconds delay);

private:
    std::optional<std::string> readObjectPage(std::string uri, std::set<Object>& objects) const;

    std::chrono::milliseconds m_retryDelay{200};
};

}  // namespace cxcs
