/*
 * Builds the Edit menu from a table and sends its commands to the key main window. update() works
 * out which items are enabled, when the menu is built, each time it is about to show and again
 * before a command runs. perform() then acts on that fresh state, so a shortcut pressed while the
 * menu is closed obeys the same rules as a click.
 */
#include "shell/menus/EditMenu.h"

#include <QKeySequence>

#include "shell/MainWindow.h"
#include "shell/MainWindowAccessProviderProtocol.h"

namespace cofferix {

namespace {

struct EditItem {
    EditCommand command;
    const char* title;
    const char* objectName;
    QKeySequence::StandardKey shortcut;
};

// The order must follow the values of EditCommand, because item() uses the command's number as the
// index into the actions made from this table.
constexpr EditItem kItems[] = {
    {EditCommand::selectAll, "Select All", "selectAllMenuItem", QKeySequence::SelectAll},
    {EditCommand::copy, "Copy", "copyMenuItem", QKeySequence::Copy},
    {EditCommand::paste, "Paste", "pasteMenuItem", QKeySequence::Paste},
    {EditCommand::deleteItems, "Delete", "deleteMenuItem", QKeySequence::Delete},
};

}  // namespace

EditMenu::EditMenu(Collaborators collaborators, QWidget* parent)
    : QMenu(QStringLiteral("Edit"), parent), m_collaborators(std::move(collaborators)) {
    setObjectName(QStringLiteral("editMenu"));
    for (const EditItem& entry : kItems) {
        QAction* action = addAction(QString::fromUtf8(entry.title));
        action->setObjectName(QString::fromUtf8(entry.objectName));
        action->setShortcut(QKeySequence(entry.shortcut));
        const EditCommand command = entry.command;
        connect(action, &QAction::triggered, this, [this, command] { perform(command); });
        m_items << action;
    }
    connect(this, &QMenu::aboutToShow, this, &EditMenu::update);
    // Sets the first state now, since shortcuts work before the menu has ever been shown.
    update();
}

QAction* EditMenu::item(EditCommand command) const {
    return m_items.at(static_cast<int>(command));
}

void EditMenu::update() {
    MainWindow* window = m_collaborators.windows->keyMainWindow();
    // True without a window as well; paste is then still disabled by the window check below. For a
    // read-only locker it is false, which disables paste and leaves the other items to validate().
    m_pasteHasAction = !(window && m_collaborators.isReadOnlyLocker(*window));
    const bool migrating = m_collaborators.isMigrationInProgress();
    for (const EditItem& entry : kItems) {
        const bool acts = entry.command != EditCommand::paste || m_pasteHasAction;
        // The window test stands before validate(), so a missing window disables the item instead
        // of being dereferenced.
        item(entry.command)
            ->setEnabled(!migrating && acts && window && window->validate(entry.command));
    }
}

void EditMenu::perform(EditCommand command) {
    // The state may have changed since the last update; act only as it is now.
    update();
    // Asked for again so that the command goes to the window that is key now.
    MainWindow* window = m_collaborators.windows->keyMainWindow();
    if (!window || !item(command)->isEnabled()) {
        return;
    }
    switch (command) {
        case EditCommand::selectAll:
            window->selectAll();
            break;
        case EditCommand::copy:
            window->copy();
            break;
        case EditCommand::paste:
            window->paste();
            break;
        case EditCommand::deleteItems:
            window->deleteItems();
            break;
    }
}

}  // namespace cofferix
