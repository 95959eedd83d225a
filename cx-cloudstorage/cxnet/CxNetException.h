#pragma once

#include <cstdint>
#include <string>

#include "cxexception/CxException.h"

namespace cxnet {

// Every error of the transport library: code 500000 + type. Logged at error level when made.
class CxNetException : public cxexception::CxException {
public:
    enum ErrorCodes : std::uint32_t {
        CurlGlobalInit = 1000,
        CurlEasyInit = 1001,
        CurlInternalError = 1002,
        CurlMultiInit = 1003,
        CurlMultiInternalError = 1004,
        InvalidUrl = 2000,
        AuthNotSet = 2001,
        RequestChunkSizeMismatch = 3000,
        InvalidChunkSizeRequested = 3001,
        // A body whose size cannot be measured would go out empty and be reported as sent.
        RequestBodyUnmeasurable = 3002,
        // A chunk source that cannot be opened or read would upload an empty object.
        ChunkSourceUnreadable = 3003,
        BadRequest = 4400,
        Unauthorized = 4401,
        Forbidden = 4403,
        NotFound = 4404,
        RequestTimeout = 4408,
        Conflict = 4409,
        TooManyRequests = 4429,
        InternalServerError = 4500,
        NotImplemented = 4501,
        BadGateway = 4502,
        ServiceUnavailable = 4503,
        InvalidResponseCode = 4999,
    };

    static constexpr std::uint8_t kCategory = 5;

    explicit CxNetException(std::uint32_t type);
    CxNetException(std::uint32_t type, std::string message);
};

}  // namespace cxnet
