/*
 * The destructor removes the file through the non-throwing overload, for which a missing file is
 * no error; a successful rename switches that off.
 */
#include "cxcs/internal/TemporaryFile.h"

#include "cxcs/CloudStorageLog.h"
#include "cxlog/Log.h"

namespace cxcs::internal {

TemporaryFile::~TemporaryFile() {
    if (m_kept) {
        return;
    }
    std::error_code error;
    std::filesystem::remove(m_path, error);
    if (error) {
        cxlog::log(cxlog::Level::warning, kCloudStorageLog,
                   "Could not remove temporary file '{}': {}", m_path.string(), error.message());
    }
}

void TemporaryFile::renameTo(const std::filesystem::path& target) {
    std::filesystem::rename(m_path, target);
    // Reached only when the rename did not throw; otherwise the destructor still removes the file.
    m_kept = true;
}

}  // namespace cxcs::internal
