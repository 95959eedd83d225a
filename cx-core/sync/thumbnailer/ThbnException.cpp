/*
 * Passes category, code and message to CxException, always at error level.
 */
#include "thumbnailer/ThbnException.h"

namespace thumbnailer {

ThbnException::ThbnException(ErrorCodes code, std::string message)
    : CxException(kCategory, code, std::move(message), cxlog::Level::error) {}

}  // namespace thumbnailer
