/*
 * Turns the locker list held by UserLockersHandler into roles a view can read, with nothing cached
 * here: each read locks the weak handler and asks it afresh. Three of the handler's signals all
 * lead to refresh(), which resets the whole model so that views read again. Once the handler is
 * gone, the model acts as an empty list, and activate() does nothing.
 */
#include "lockers/screens/LockerListModel.h"

#include "lockers/list/UserLockersHandler.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

namespace {

QString stateKey(LockerState state) {
    switch (state) {
        case LockerState::mounted:
            return QStringLiteral("lockers_pane_mounted");
        case LockerState::mounting:
            return QStringLiteral("lockers_pane_mounting");
        case LockerState::unmounting:
            return QStringLiteral("lockers_pane_unmounting");
        case LockerState::unmounted:
            break;
    }
    // Reached by `unmounted` through its break, and by a value outside the enumerators, so a key
    // is returned on every path.
    return QStringLiteral("lockers_pane_unmounted");
}

}  // namespace

LockerListModel::LockerListModel(std::shared_ptr<UserLockersHandler> handler, QObject* parent)
    : QAbstractListModel(parent), m_handler(handler) {
    if (!handler) {
        return;
    }
    // The raw pointer is used only while `handler` keeps the object alive. Qt drops the
    // connections when either end is destroyed.
    UserLockersHandler* list = handler.get();
    connect(list, &UserLockersHandler::userLockersListChanged, this, &LockerListModel::refresh);
    connect(list, &UserLockersHandler::currentlyPresentedLockerChanged, this,
            &LockerListModel::refresh);
    connect(list, &UserLockersHandler::lockerStateChanged, this, &LockerListModel::refresh);
}

// A reset invalidates every QModelIndex taken earlier, persistent ones included, so keep no index
// across a change of the list.
void LockerListModel::refresh() {
    beginResetModel();
    endResetModel();
}

int LockerListModel::rowCount(const QModelIndex& parent) const {
    const auto handler = m_handler.lock();
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() || !handler ? 0 : int(handler->userLockers().size());
}

QVariant LockerListModel::data(const QModelIndex& index, int role) const {
    const auto handler = m_handler.lock();
    if (!handler || !index.isValid() || index.row() >= int(handler->userLockers().size())) {
        return {};
    }
    const auto& locker = handler->userLockers()[std::size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case NameRole: {
            QString name = locker->containerURL().fileName();
            if (name.endsWith(QStringLiteral(".locker"))) {
                // sizeof counts the terminating null, so 8 - 1 = 7 characters go: "Work.locker"
                // becomes "Work".
                name.chop(int(sizeof(".locker") - 1));
            }
            return name;
        }
        case DetailsRole:
            return uikit::localizedString(locker->type() == LockerType::cloud
                                              ? QStringLiteral("lockers_pane_cloud")
                                              : QStringLiteral("lockers_pane_local")) +
                   QStringLiteral(" · ") + uikit::localizedString(stateKey(locker->state()));
        case IsPresentedRole:
            return handler->currentlyPresentedLocker() == locker;
        case IsAccessRemovedRole: {
            const auto accessible = handler->accessibleLockers();
            // Access counts as removed when the locker is in userLockers() but not in
            // accessibleLockers().
            return std::find(accessible.begin(), accessible.end(), locker) == accessible.end();
        }
        case IsMountedRole:
            return locker->state() == LockerState::mounted;
        case MountPointRole:
            return locker->state() == LockerState::mounted ? locker->mountedPath() : QString();
        default:
            return {};
    }
}

void LockerListModel::activate(int row) {
    const auto handler = m_handler.lock();
    // With four lockers, rows 0 to 3 pass; -1 and 4 are ignored.
    if (!handler || row < 0 || row >= int(handler->userLockers().size())) {
        return;
    }
    const auto& locker = handler->userLockers()[std::size_t(row)];
    handler->mountLockerAndMarkItAsPresented(locker->containerURL(), std::nullopt, locker->type(),
                                             3);
}

std::shared_ptr<Locker> LockerListModel::lockerAt(int row) const {
    const auto handler = m_handler.lock();
    if (!handler || row < 0 || row >= int(handler->userLockers().size())) {
        return nullptr;
    }
    // The returned pointer shares ownership, so the locker stays alive for the caller even if the
    // list drops it.
    return handler->userLockers()[std::size_t(row)];
}

}  // namespace cofferix
