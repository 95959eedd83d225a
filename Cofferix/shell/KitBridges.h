#pragma once

#include <QString>
#include <memory>

#include "storage/settings/PersistentStorage.h"
#include "uikit/shell/KitServices.h"

namespace cofferix {

// True when `name` holds one of the nine characters < > : " / \ | ? * ; false when empty.
bool hasForbiddenFileNameCharacters(const QString& name);

// The kit's error lines, through Qt's message handler.
class ShellKitLogger final : public uikit::KitLogger {
public:
    void error(const QString& message, const char* function, int line) override;
};

// The kit's settings, read from the settings store.
class StoredKitSettings final : public uikit::KitSettings {
public:
    explicit StoredKitSettings(std::shared_ptr<PersistentStorage> store)
        : m_store(std::move(store)) {}
    bool shouldShowFileExtension() const override { return m_store->shouldShowFileExtension(); }

private:
    std::shared_ptr<PersistentStorage> m_store;
};

class ShellFileNameRules final : public uikit::FileNameRules {
public:
    bool hasForbiddenFileNameCharacters(const QString& name) const override {
        return cofferix::hasForbiddenFileNameCharacters(name);
    }
};

}  // namespace cofferix
