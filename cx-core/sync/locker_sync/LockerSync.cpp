#include "locker_sync/LockerSync.h"

#include <stdexcept>

// Placeholder bodies: the entry points are being written.
namespace cxcore::sync {
namespace {
[[noreturn]] void notYet() { throw std::logic_error("locker sync is not available yet"); }
}  // namespace

SyncResult lockerSync(std::shared_ptr<cxcs::CloudStorageApi>, std::shared_ptr<LockerData>,
                      std::shared_ptr<ProgressListener>) {
    notYet();
}

SyncResultWithLoad lockerSyncWithLoad(std::shared_ptr<cxcs::CloudStorageApi>,
                                      std::shared_ptr<LockerData>,
                                      std::shared_ptr<ProgressListener>,
                                      const std::vector<std::string>&,
                                      const std::vector<std::string>&) {
    notYet();
}

SyncResult lockerSyncForce(std::shared_ptr<cxcs::CloudStorageApi>, std::shared_ptr<LockerData>,
                           std::shared_ptr<ProgressListener>, const std::vector<std::string>&) {
    notYet();
}

ForceRevertResult forceRevertFiles(const cxfs::AbsolutePath&,
                                   std::shared_ptr<cxsync::journal::Journal>,
                                   std::vector<std::string>) {
    notYet();
}

SetPinStateResult setPinState(const cxfs::AbsolutePath&, std::shared_ptr<cxsync::journal::Journal>,
                              std::vector<std::string>, cxfs::PinState) {
    notYet();
}

}  // namespace cxcore::sync
