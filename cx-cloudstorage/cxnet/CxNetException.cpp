/*
 * Both constructors hand CxException the fixed category and the error level; the one without a
 * message passes nullopt.
 */
#include "cxnet/CxNetException.h"

#include <utility>

namespace cxnet {

CxNetException::CxNetException(std::uint32_t type)
    : CxException(kCategory, type, std::nullopt, cxlog::Level::error) {}

CxNetException::CxNetException(std::uint32_t type, std::string message)
    : CxException(kCategory, type, std::move(message), cxlog::Level::error) {}

}  // namespace cxnet
