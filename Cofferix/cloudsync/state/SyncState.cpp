#include "cloudsync/state/SyncState.h"

#include <utility>

namespace cofferix {

SyncState::SyncState(Case kind, std::vector<CXCoreSyncFileResult> files)
    : m_case(kind), m_files(std::move(files)) {}

SyncState SyncState::failed(std::vector<CXCoreSyncFileResult> files) {
    return SyncState(Case::failed, std::move(files));
}

SyncState SyncState::readOnlyMode(std::vector<CXCoreSyncFileResult> files) {
    return SyncState(Case::readOnlyMode, std::move(files));
}

bool SyncState::operator==(const SyncState& other) const {
    // Only the two cases with files are ever made with any.
    return m_case == other.m_case && m_files == other.m_files;
}

}  // namespace cofferix
