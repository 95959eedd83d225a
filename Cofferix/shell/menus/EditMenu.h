#pragma once

#include <QMenu>
#include <functional>
#include <memory>

#include "shell/LockerHotkeysHandler.h"

namespace cofferix {

class MainWindow;
class MainWindowAccessProviderProtocol;

// The Edit menu: Select All, Copy, Paste and Delete of the key main window. Shortcuts act
// without the menu being shown, so the items' state is recomputed whenever what it depends on
// changes (update()), not only when the menu opens. GUI thread.
class EditMenu final : public QMenu {
    Q_OBJECT
public:
    struct Collaborators {
        std::shared_ptr<MainWindowAccessProviderProtocol> windows;
        // Whether the locker the window shows is read-only.
        std::function<bool(MainWindow&)> isReadOnlyLocker;
        std::function<bool()> isMigrationInProgress;
    };

    explicit EditMenu(Collaborators collaborators, QWidget* parent = nullptr);

    QAction* item(EditCommand command) const;
    QAction* pasteMenuItem() const { return item(EditCommand::paste); }
    // False while a read-only locker is shown: Paste then does nothing, from the menu or its
    // shortcut.
    bool pasteHasAction() const { return m_pasteHasAction; }

    // Recomputes the items: every one is disabled while a migration runs; otherwise each is
    // enabled as the key main window validates it, Paste only while it has its action. Runs
    // before the menu shows, when the active window or its content changes, and before a
    // command acts; the areas that change the shown locker, its read-only state or the
    // migration state call it when they do.
    void update();

private:
    void perform(EditCommand command);

    Collaborators m_collaborators;
    QList<QAction*> m_items;
    bool m_pasteHasAction = true;
};

}  // namespace cofferix
