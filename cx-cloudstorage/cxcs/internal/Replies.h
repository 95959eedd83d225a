#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cxcs/CloudStorageApi.h"
#include "cxcs/v1/Records.h"

namespace cxcs::internal {

// Readers of the service's reply bodies. Members are read in the order the records list them,
// so of several faults the first is reported. Failures: CxJsonException (a missing body where
// one is required, invalid JSON, a missing member or one of the wrong type), the UUID parser's
// and the path validation's errors. The result lists keep the order of the reply's arrays.

CloudStorageApi::Quotas parseQuotas(const std::optional<std::string>& body);
std::vector<v1::FileUploadResponse> parseUploads(const std::optional<std::string>& body);
std::vector<v1::UploadedObject> parseUploadedObjects(const std::optional<std::string>& body);
std::vector<v1::FileDownloadObjectResponse> parseDownloads(const std::optional<std::string>& body);
// A missing body reads as null, and so fails for its missing "items". Objects read before a
// failure stay in the set; the next page's reference is returned when "next" is a text.
std::optional<std::string> parseObjectPage(const std::optional<std::string>& body,
                                           std::set<CloudStorageApi::Object>& objects);

}  // namespace cxcs::internal
