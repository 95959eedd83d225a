#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "rx/RunningSubscriptions.h"

namespace cofferix {

class CXCoreRenameLockerService;
struct RenameLockerHandlerParams;

// Runs the list's renames through the core's rename service and holds each run until it ends.
// Main thread.
class LockerRenamer {
public:
    explicit LockerRenamer(std::shared_ptr<CXCoreRenameLockerService> service);

    // `completion` gets the failure's text, or none once the locker is renamed everywhere.
    void rename(const RenameLockerHandlerParams& params,
                std::function<void(const std::optional<QString>&)> completion);

private:
    std::shared_ptr<CXCoreRenameLockerService> m_service;
    rx::RunningSubscriptions m_subscriptions;
};

}  // namespace cofferix
