#pragma once

#include <cstdint>
#include <string>

#include "cxexception/CxException.h"

namespace cxcs {

// Every error of the cloud-storage client: code 900000 + type. Logged at error level when made.
class CxCloudstorageException : public cxexception::CxException {
public:
    enum ErrorCodes : std::uint32_t {
        FailedToSendFilesToCloudStorage = 1000,
        InvalidCloudStorageResponse = 1001,
        FailedToParseFromProtobufStream = 1002,
        DownloadFromInvalidStorageRequested = 1003,  // kept for its number; never raised
        NoRequiredSpaceToUploadFiles = 1004,
        FailedToPerformUpload = 1005,
        FailedToPerformDownload = 1006,
    };

    static constexpr std::uint8_t kCategory = 9;

    CxCloudstorageException(std::uint32_t type, std::string message);
};

}  // namespace cxcs
