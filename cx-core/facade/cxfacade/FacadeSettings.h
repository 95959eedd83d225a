#pragma once

#include <string>

#include "cxnet/TransferSettings.h"

namespace cxcore {

// What the facade builds its service clients from: the base URLs of both deployments of the
// two services (absolute, "https://", a trailing "/") and the transfer settings of every
// client (which CAs are trusted, time limits).
struct FacadeSettings {
    std::string cloudStorageProductionUrl;
    std::string cloudStorageStagingUrl;
    std::string vaultsProductionUrl;
    std::string vaultsStagingUrl;
    cxnet::TransferSettings transfer;

    // The services' own addresses; transfer settings from the environment.
    static FacadeSettings defaults();
};

}  // namespace cxcore
