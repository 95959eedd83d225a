/*
 * Files errors under category 3; without a message the text ends after the colon, as in "Error
 * 03-02001: ".
 */
#include "cxexception/ZkApiException.h"

namespace zkapi {

ZkApiException::ZkApiException(ErrorCodes code, std::optional<std::string> message)
    : CxException(kCategory, code, std::move(message).value_or(std::string()),
                  cxlog::Level::error) {}

}  // namespace zkapi
