#include "core/CXCoreRenameLockerService.h"

#include "core/CXCoreError.h"

namespace cofferix {

CXCoreRenameLockerService::CXCoreRenameLockerService(std::shared_ptr<CXCoreClientProtocol> client,
                                                     std::shared_ptr<LockerRenameFlowPort> flow)
    : m_client(std::move(client)),
      m_flow(flow ? std::move(flow) : std::make_shared<UnregisteredLockerRenameFlow>()) {}

rx::Observable<rx::Unit> CXCoreRenameLockerService::renameLocker(
    const LockerRenameRequest& request) {
    const std::weak_ptr<CXCoreClientProtocol> client = m_client;
    return m_flow->renameLocker(request, [client, id = request.lockerUuid, name = request.newName] {
        const auto strong = client.lock();
        return strong ? strong->lockerRename(id, name)
                      : rx::Observable<rx::Unit>::error(
                            std::make_exception_ptr(CXCoreError::clientNotInitialised()));
    });
}

}  // namespace cofferix
