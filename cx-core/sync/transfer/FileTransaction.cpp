/*
 * Passes remote file tasks to transformFile and local ones to the free pushFile functions, adding
 * the locker data and storage API given at creation. Errors come through unchanged.
 */
#include "transfer/FileTransaction.h"

#include <utility>

#include "context/LockerData.h"
#include "transfer/FilePush.h"
#include "transfer/FileTransformation.h"

namespace cxcore::sync {

std::shared_ptr<FileTransaction> FileTransaction::create(
    std::shared_ptr<LockerData> lockerData,
    std::shared_ptr<cxcs::CloudStorageApi> cloudStorageApi) {
    // Uses new because std::make_shared could not reach the protected constructor.
    return std::shared_ptr<FileTransaction>(
        new FileTransaction(std::move(lockerData), std::move(cloudStorageApi)));
}

FileTransaction::FileTransaction(std::shared_ptr<LockerData> lockerData,
                                 std::shared_ptr<cxcs::CloudStorageApi> cloudStorageApi)
    : m_lockerData(std::move(lockerData)), m_cloudStorageApi(std::move(cloudStorageApi)) {}

FileTransaction::~FileTransaction() = default;

void FileTransaction::pullFile(const cxfs::AbsolutePath& lockerPath,
                               const std::shared_ptr<cxsync::UpdateRemoteTask>& task) {
    // The journal is fetched from the locker data on each call, not kept here.
    transformFile(lockerPath, task, m_lockerData->getJournal(), m_cloudStorageApi);
}

void FileTransaction::pushFile(const cxfs::AbsolutePath& lockerPath,
                               const std::shared_ptr<cxsync::AddLocalTask>& task) {
    // The qualified name is needed: a plain pushFile would find the member functions and hide the
    // free ones.
    cxcore::sync::pushFile(lockerPath, task, *m_lockerData, m_cloudStorageApi);
}

void FileTransaction::pushFile(const cxfs::AbsolutePath& lockerPath,
                               const std::shared_ptr<cxsync::ModifyLocalTask>& task) {
    cxcore::sync::pushFile(lockerPath, task, *m_lockerData, m_cloudStorageApi);
}

}  // namespace cxcore::sync
