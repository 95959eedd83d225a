#include "lockers/readonly/ReadonlyItemService.h"

#include "storage/settings/PersistentStorage.h"

namespace cofferix {

ReadonlyItemService::ReadonlyItemService(std::shared_ptr<PersistentStorage> storageRepository)
    : m_storageRepository(std::move(storageRepository)) {}

bool ReadonlyItemService::shouldShowReadonlyOpenConfirmation() const {
    return m_storageRepository->get(defaultsKeys::showOpenReadonlyConfirmation).value_or(true);
}

void ReadonlyItemService::setShouldShowReadonlyOpenConfirmation(bool show) {
    m_storageRepository->set(defaultsKeys::showOpenReadonlyConfirmation, std::optional<bool>(show));
}

}  // namespace cofferix
