// The facade's sync, revert and pin-state operations.
#include <stdexcept>

#include "cxfacade/CxCore.h"
#include "cxfacade/ErrorRecord.h"

namespace cxcore {
namespace {

using facade::errorOf;

// Placeholder until the operations are written.
std::optional<ErrorInfo> notYet() {
    return errorOf([] { throw std::logic_error("not available yet"); });
}

SyncResult failedSync(std::optional<ErrorInfo> error) {
    return SyncResult({}, false, {}, false, std::move(error));
}

}  // namespace

SyncResult CxCore::lockerSyncNoLoad(const std::string&, const std::string&,
                                    const std::shared_ptr<ProgressListener>&) {
    return failedSync(notYet());
}

SyncResultWithLoad CxCore::lockerSyncLoad(const std::string&, const std::string&,
                                          const std::shared_ptr<ProgressListener>&,
                                          const std::vector<std::string>&,
                                          const std::vector<std::string>&) {
    return SyncResultWithLoad(failedSync(notYet()), {}, {}, {}, {});
}

SyncResult CxCore::lockerSyncForce(const std::string&, const std::string&,
                                   const std::shared_ptr<ProgressListener>&,
                                   const std::vector<std::string>&) {
    return failedSync(notYet());
}

ForceRevertResult CxCore::forceRevertFiles(const std::string&, const std::string&,
                                           const std::vector<std::string>&) {
    return ForceRevertResult({}, notYet());
}

SetPinStateResult CxCore::setPinState(const std::string&, const std::string&,
                                      const std::vector<std::string>&, const VexoPinState&) {
    return SetPinStateResult({}, {}, notYet());
}

}  // namespace cxcore
