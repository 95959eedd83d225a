#include "lockers/changes/LockerRenamer.h"

#include "core/CXCoreRenameLockerService.h"
#include "identity/unlock/UnlockErrors.h"
#include "lockers/changes/RenameLockerHandlerParams.h"

namespace cofferix {

LockerRenamer::LockerRenamer(std::shared_ptr<CXCoreRenameLockerService> service)
    : m_service(std::move(service)) {}

void LockerRenamer::rename(const RenameLockerHandlerParams& params,
                           std::function<void(const std::optional<QString>&)> completion) {
    const rx::Observable<rx::Unit> renamed = m_service->renameLocker(params.request());
    m_subscriptions.add([&](const rx::RunningSubscriptions::Ended& ended) {
        auto done = std::make_shared<bool>(false);
        return renamed.subscribe(
            [completion, done](const rx::Unit&) {
                if (!std::exchange(*done, true) && completion) {
                    completion(std::nullopt);
                }
            },
            [completion, done, ended](const rx::Error& error) {
                ended();
                if (!std::exchange(*done, true) && completion) {
                    completion(describeError(error));
                }
            },
            ended);
    });
}

}  // namespace cofferix
