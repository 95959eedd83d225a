#pragma once

#include <memory>

#include "lockers/readonly/ReadonlyItemServiceProtocol.h"

namespace cofferix {

class PersistentStorage;

// The setting "showOpenReadonlyConfirmation" of the shared settings store: absent reads as true.
// Safe from any thread, as the store is.
class ReadonlyItemService final : public ReadonlyItemServiceProtocol {
public:
    explicit ReadonlyItemService(std::shared_ptr<PersistentStorage> storageRepository);

    bool shouldShowReadonlyOpenConfirmation() const override;
    void setShouldShowReadonlyOpenConfirmation(bool show) override;

private:
    std::shared_ptr<PersistentStorage> m_storageRepository;
};

}  // namespace cofferix
