#include "cxutils/HandleException.h"

#include "cxlog/Log.h"

namespace cxcore::utils {

ErrorInfo handleException(const cxexception::CxException& error) {
    return ErrorInfo(error.errorCode(), error.what());
}

ErrorInfo handleException(const std::exception& error) {
    cxlog::log(cxlog::Level::error, "utils", "Unexpected exception: '{}'", error.what());
    return ErrorInfo(0, error.what());
}

}  // namespace cxcore::utils
