#include "lockers/changes/LockerRenamer.h"

#include "core/CXCoreRenameLockerService.h"
#include "identity/unlock/UnlockErrors.h"
#include "lockers/changes/RenameLockerHandlerParams.h"

namespace cofferix {

LockerRenamer::LockerRenamer(std::shared_ptr<CXCoreRenameLockerService> service)
    : m_service(std::move(service)) {}

void LockerRenamer::rename(const RenameLockerHandlerParams& params,
                           std::function<void(const std::optional<QString>&)> completion) {
    auto done = std::make_shared<bool>(false);
    m_disposeBag.insert(m_service->renameLocker(params.request())
                            .subscribe(
                                [completion, done](const rx::Unit&) {
                                    if (!std::exchange(*done, true) && completion) {
                                        completion(std::nullopt);
                                    }
                                },
                                [completion, done](const rx::Error& error) {
                                    if (!std::exchange(*done, true) && completion) {
                                        completion(describeError(error));
                                    }
                                }));
}

}  // namespace cofferix
