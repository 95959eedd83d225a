#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/CXCoreClientProtocol.h"
#include "core/CXCoreFileInfo.h"

namespace vexo {
class Logger;
}

namespace cofferix {

// Lists a locker folder through the core, each entry with its thumbnail where the icon cache
// has one. Runs on the subscribing thread.
class CXCoreListFilesService {
public:
    explicit CXCoreListFilesService(std::shared_ptr<CXCoreClientProtocol> client);
    CXCoreListFilesService(std::shared_ptr<CXCoreClientProtocol> client, vexo::Logger& logger);

    // The whole tree; entries without a cloud identity are left out (one error line each). Only
    // the listing can fail: a failed thumbnail call gives entries without icons.
    rx::Observable<std::vector<CXCoreFileInfo>> listFiles(const QString& lockerLocalPath);

private:
    const std::shared_ptr<CXCoreClientProtocol> m_client;
    vexo::Logger& m_logger;
};

}  // namespace cofferix
