#include "shell/menus/EditMenu.h"

#include <QKeySequence>

#include "shell/MainWindow.h"
#include "shell/MainWindowAccessProviderProtocol.h"

namespace cofferix {

namespace {

struct ItemSpec {
    EditCommand command;
    const char* title;
    const char* objectName;
    QKeySequence::StandardKey shortcut;
};

constexpr ItemSpec kItems[] = {
    {EditCommand::selectAll, "Select All", "selectAllMenuItem", QKeySequence::SelectAll},
    {EditCommand::copy, "Copy", "copyMenuItem", QKeySequence::Copy},
    {EditCommand::paste, "Paste", "pasteMenuItem", QKeySequence::Paste},
    {EditCommand::deleteItems, "Delete", "deleteMenuItem", QKeySequence::Delete},
};

}  // namespace

EditMenu::EditMenu(Collaborators collaborators, QWidget* parent)
    : QMenu(QStringLiteral("Edit"), parent), m_collaborators(std::move(collaborators)) {
    setObjectName(QStringLiteral("editMenu"));
    for (const ItemSpec& spec : kItems) {
        QAction* action = addAction(QString::fromUtf8(spec.title));
        action->setObjectName(QString::fromUtf8(spec.objectName));
        action->setShortcut(QKeySequence(spec.shortcut));
        const EditCommand command = spec.command;
        connect(action, &QAction::triggered, this, [this, command] { perform(command); });
        m_items << action;
    }
    connect(this, &QMenu::aboutToShow, this, &EditMenu::update);
    update();
}

QAction* EditMenu::item(EditCommand command) const {
    return m_items.at(static_cast<int>(command));
}

void EditMenu::update() {
    MainWindow* window = m_collaborators.windows->keyMainWindow();
    m_pasteHasAction = !(window && m_collaborators.isReadOnlyLocker(*window));
    const bool migrating = m_collaborators.isMigrationInProgress();
    for (const ItemSpec& spec : kItems) {
        const bool acts = spec.command != EditCommand::paste || m_pasteHasAction;
        item(spec.command)
            ->setEnabled(!migrating && acts && window && window->validate(spec.command));
    }
}

void EditMenu::perform(EditCommand command) {
    // The state may have changed since the last update; act only as it is now.
    update();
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
