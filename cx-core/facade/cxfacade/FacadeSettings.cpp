/*
 * Builds the default settings from constants of the service and migration headers; the values are
 * positional, so swapping two of the URL strings would still compile.
 */
#include "cxfacade/FacadeSettings.h"

#include "cxcs/CloudStorageApi.h"
#include "sync/migration/JournalMigration.h"
#include "vaults/ServiceUrls.h"

namespace cxcore {

FacadeSettings FacadeSettings::defaults() {
    return FacadeSettings{cxcs::kProdUrl,
                          cxcs::kStagingUrl,
                          std::string(vaults_v2::kVaultsProdUrl),
                          std::string(vaults_v2::kVaultsStagingUrl),
                          cxnet::TransferSettings::fromEnvironment(),
                          std::string(cxsync::migration::kLegacyUnitUrlPattern)};
}

}  // namespace cxcore
