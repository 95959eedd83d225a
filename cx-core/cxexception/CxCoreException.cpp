/*
 * Binds the core's errors to category 7 and error-level logging.
 */
#include "cxexception/CxCoreException.h"

namespace cxcore {

CxCoreException::CxCoreException(ErrorCodes code, std::string message)
    : CxException(kCategory, code, std::move(message), cxlog::Level::error) {}

}  // namespace cxcore
