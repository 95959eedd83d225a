/*
 * Lets the add-files flow treat a locker that is not on screen as its target. The flow's questions
 * about folder, state and locker are answered from the destination locker, while its notices are
 * passed on to the browser's callbacks. A callback left empty is skipped.
 */
#include "browser/actions/DragAndDropBetweenLockersPresenter.h"

#include "lockers/runtime/Locker.h"

namespace cofferix {

DragAndDropBetweenLockersPresenter::DragAndDropBetweenLockersPresenter(
    DragAndDropBetweenLockersActions actions, std::shared_ptr<Locker> destinationLocker,
    QList<QUrl> urlsToBeMoved, std::function<void()> completion)
    : m_actions(std::move(actions)),
      m_destinationLocker(std::move(destinationLocker)),
      m_urlsToBeMoved(std::move(urlsToBeMoved)),
      m_completion(std::move(completion)) {}

std::optional<QUrl> DragAndDropBetweenLockersPresenter::currentDirectory() const {
    return m_destinationLocker->mountedURL();
}

std::optional<LockerState> DragAndDropBetweenLockersPresenter::currentLockerState() const {
    return m_destinationLocker->state();
}

// Passes on the list from the constructor, not the flow's arguments, so the browser drops exactly
// the items that were dragged.
void DragAndDropBetweenLockersPresenter::filesWillBeAdded(const QList<QUrl>&, const QUrl&) {
    if (m_actions.onRemove) {
        m_actions.onRemove(m_urlsToBeMoved);
    }
}

void DragAndDropBetweenLockersPresenter::reloadFiles(bool) {
    if (m_actions.onUIReload) {
        m_actions.onUIReload();
    }
}

void unmountSoftlyUnlessInUse(Locker& locker) {
    if (!locker.isInUse()) {
        locker.unmount(false);
    }
}

}  // namespace cofferix
