/*
 * Passes a choice of view type to storage, then to the observers, then to one rebuild callback
 * shared by all handlers of the process. Storing comes before the signal, so a directly connected
 * observer runs after the choice has been written.
 */
#include "browser/actions/ViewSwitchHandler.h"

#include <utility>

namespace cofferix {
namespace {

std::function<void()>& menusRebuild() {
    static std::function<void()> rebuild;
    return rebuild;
}

}  // namespace

ViewSwitchHandler::ViewSwitchHandler(ViewTypeStoreCollaborators collaborators, QObject* parent)
    : QObject(parent), m_collaborators(std::move(collaborators)) {}

void ViewSwitchHandler::switchTo(ViewType type) {
    // Any type other than list is stored as icons.
    if (type == ViewType::list) {
        storeViewTypeList(m_collaborators);
    } else {
        storeViewTypeIcons(m_collaborators);
    }
    emit viewTypeChanged(type);
    if (const std::function<void()>& rebuild = menusRebuild()) {
        rebuild();
    }
}

void ViewSwitchHandler::setMenusRebuild(std::function<void()> rebuild) {
    menusRebuild() = std::move(rebuild);
}

}  // namespace cofferix
