#pragma once

#include <QString>
#include <QStringList>

#include "uikit/shell/KitServices.h"

namespace uikit::testing {

// Settings whose values the test sets.
class FakeSettings final : public KitSettings {
public:
    bool shouldShowFileExtension() const override { return showFileExtension; }
    bool showFileExtension = false;
};

// Keeps every error line.
class RecordingLogger final : public KitLogger {
public:
    void error(const QString& message, const char*, int) override { errors << message; }
    QStringList errors;
};

class FakeModalCoordinator final : public ModalViewsCoordinatorProtocol {
public:
    bool isModalViewPresented() const override { return modalShown; }
    bool modalShown = false;
};

// The nine characters file names may not hold.
class NineCharacterNameRules final : public FileNameRules {
public:
    bool hasForbiddenFileNameCharacters(const QString& name) const override;
};

// The doubles the test program registers for every test; each test resets what it changes.
struct ShellDoubles {
    FakeSettings settings;
    RecordingLogger logger;
    FakeModalCoordinator modalCoordinator;
    NineCharacterNameRules fileNameRules;

    static ShellDoubles& instance();
    // Registers the doubles with the kit and clears their state.
    void reset();
};

}  // namespace uikit::testing
