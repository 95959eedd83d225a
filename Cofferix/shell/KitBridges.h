#pragma once

#include <QString>

#include "uikit/shell/KitServices.h"

namespace cofferix {

// True when `name` holds one of the nine characters < > : " / \ | ? * ; false when empty.
bool hasForbiddenFileNameCharacters(const QString& name);

// The kit's error lines, through Qt's message handler.
class ShellKitLogger final : public uikit::KitLogger {
public:
    void error(const QString& message, const char* function, int line) override;
};

// The kit's settings while no settings store exists: every flag false.
class FallbackKitSettings final : public uikit::KitSettings {
public:
    bool shouldShowFileExtension() const override { return false; }
};

class ShellFileNameRules final : public uikit::FileNameRules {
public:
    bool hasForbiddenFileNameCharacters(const QString& name) const override {
        return cofferix::hasForbiddenFileNameCharacters(name);
    }
};

}  // namespace cofferix
