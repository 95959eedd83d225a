#pragma once

#include <QObject>
#include <functional>

#include "browser/actions/ViewTypeStore.h"
#include "browser/models/ViewType.h"

namespace cofferix {

// The one way every control changes how files are shown. Observers connect to viewTypeChanged
// with themselves as receiver: they are called in connection order and never once gone. GUI
// thread.
class ViewSwitchHandler : public QObject {
    Q_OBJECT
public:
    explicit ViewSwitchHandler(ViewTypeStoreCollaborators collaborators = {},
                               QObject* parent = nullptr);

    // Stores and reports the type, tells every observer, then rebuilds the View and Go menus;
    // all of it also when the type is already the one shown.
    void switchTo(ViewType type);

    // The application's rebuild of its View and Go menus, which lie above the browser; none
    // (the default) rebuilds nothing.
    static void setMenusRebuild(std::function<void()> rebuild);

signals:
    void viewTypeChanged(ViewType type);

private:
    ViewTypeStoreCollaborators m_collaborators;
};

}  // namespace cofferix
