#pragma once

#include <memory>

#include "core/CXCoreClientProtocol.h"
#include "core/ports/LockerRenameFlowPort.h"
#include "foundation/ServiceName.h"

namespace cofferix {

// Renames a locker: the rename flow moves its folder and then renames it in the core through
// this client's `lockerRename`.
class CXCoreRenameLockerService {
public:
    // No flow: every rename fails with a clear error and nothing is renamed.
    CXCoreRenameLockerService(std::shared_ptr<CXCoreClientProtocol> client,
                              std::shared_ptr<LockerRenameFlowPort> flow = nullptr);

    // Emits one empty value once the locker is renamed everywhere, then completes.
    rx::Observable<rx::Unit> renameLocker(const LockerRenameRequest& request);

private:
    const std::shared_ptr<CXCoreClientProtocol> m_client;
    const std::shared_ptr<LockerRenameFlowPort> m_flow;
};

}  // namespace cofferix

// Its own interface: registered under its protocol's name.
template <>
struct cofferix::ServiceName<cofferix::CXCoreRenameLockerService> {
    static constexpr std::string_view value = "CXCoreRenameLockerServiceProtocol";
};
