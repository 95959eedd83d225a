#pragma once

#include <QString>

namespace uikit {

// What the kit needs of the application shell, which registers the real services at start-up.
// Asking for a service that was never registered stops the process: it is a wiring fault.

// The settings the kit reads.
class KitSettings {
public:
    virtual ~KitSettings() = default;
    // Whether file names are shown with their extensions.
    virtual bool shouldShowFileExtension() const = 0;
};

// The application's log, at error level.
class KitLogger {
public:
    virtual ~KitLogger() = default;
    virtual void error(const QString& message, const char* function, int line) = 0;
};

// Whether a sheet or other modal view is shown over the main window.
class ModalViewsCoordinatorProtocol {
public:
    virtual ~ModalViewsCoordinatorProtocol() = default;
    virtual bool isModalViewPresented() const = 0;
};

// The rule for names the file system or the sync service would refuse.
class FileNameRules {
public:
    virtual ~FileNameRules() = default;
    virtual bool hasForbiddenFileNameCharacters(const QString& name) const = 0;
};

// The registered services; the shell owns them and outlives every widget of the kit.
class KitServices {
public:
    static void registerSettings(KitSettings* settings);
    static void registerLogger(KitLogger* logger);
    static void registerModalCoordinator(ModalViewsCoordinatorProtocol* coordinator);
    static void registerFileNameRules(FileNameRules* rules);

    static KitSettings& settings();
    static KitLogger& logger();
    static ModalViewsCoordinatorProtocol& modalCoordinator();
    static FileNameRules& fileNameRules();
};

}  // namespace uikit
