#pragma once

#include <QObject>
#include <QPointer>
#include <QShortcut>
#include <memory>

#include "shell/integrations/ChangeEnvironmentViewController.h"

namespace cofferix {

class MainWindowAccessProviderProtocol;

// Whether this build has the switch (the COFFERIX_QA_SWITCH option).
bool qaSwitchBuilt();

// The hidden way to the QA environment switch: Ctrl+Alt+Shift+E in the main window, in builds
// with the switch only (no menu has an item for it). GUI thread.
class QASettingsMenuCoordinator final : public QObject {
    Q_OBJECT
public:
    explicit QASettingsMenuCoordinator(
        std::shared_ptr<MainWindowAccessProviderProtocol> mainWindowAccessProvider,
        bool enabled = qaSwitchBuilt(), QObject* parent = nullptr);

    // Adds the shortcut to the first main window; nothing without one, or when not enabled.
    void installShortcut();
    QShortcut* shortcut() const { return m_shortcut; }

    // Opens the switch over the first main window; nothing without one.
    void changeEnvironment();
    ChangeEnvironmentViewController* presented() const { return m_presented; }

private:
    std::shared_ptr<MainWindowAccessProviderProtocol> m_mainWindowAccessProvider;
    const bool m_enabled;
    QPointer<QShortcut> m_shortcut;
    QPointer<ChangeEnvironmentViewController> m_presented;
};

}  // namespace cofferix
