#include "cxcs/CxCloudstorageException.h"

#include <utility>

namespace cxcs {

CxCloudstorageException::CxCloudstorageException(std::uint32_t type, std::string message)
    : CxException(kCategory, type, std::move(message), cxlog::Level::error) {}

}  // namespace cxcs
