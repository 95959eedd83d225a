/*
 * Both constructors end in the one that takes a level, which hands everything to CxException and
 * keeps the typed code for errorCodes().
 */
#include "cxfs/FilesystemException.h"

#include <utility>

namespace cxfs {

FilesystemException::FilesystemException(ErrorCodes code, std::string message)
    : FilesystemException(code, cxlog::Level::error, std::move(message)) {}

FilesystemException::FilesystemException(ErrorCodes code, cxlog::Level level,
                                         std::string message)
    : CxException(kCategory, code, std::move(message), level), m_code(code) {}

}  // namespace cxfs
