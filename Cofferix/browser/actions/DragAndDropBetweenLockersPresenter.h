#pragma once

#include <QList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "browser/actions/AddFilesToContainerFlow.h"

namespace cofferix {

class Locker;

enum class AnimationAction { start = 0, stop = 1 };

// What a drop between lockers does to the browser; a callback whose view is gone does nothing.
struct DragAndDropBetweenLockersActions {
    std::function<void()> onUIReload;
    std::function<void(AnimationAction)> onAnimation;
    std::function<void(const QList<QUrl>&)> onRemove;
};

// The add-files flow's screen for items dropped on another locker's row: the destination's
// root, state and locker; the dragged items leave the browser as the copy starts. `completion`
// is run by the drop's owner once the drop is over. Main thread only.
class DragAndDropBetweenLockersPresenter final : public AddFilesDataPresenter {
public:
    DragAndDropBetweenLockersPresenter(DragAndDropBetweenLockersActions actions,
                                       std::shared_ptr<Locker> destinationLocker,
                                       QList<QUrl> urlsToBeMoved, std::function<void()> completion);

    std::optional<QUrl> currentDirectory() const override;
    std::optional<LockerState> currentLockerState() const override;
    std::shared_ptr<Locker> currentLocker() const override { return m_destinationLocker; }
    void filesWillBeAdded(const QList<QUrl>& urls, const QUrl& destination) override;
    void reloadFiles(bool force) override;

    const std::function<void()>& completion() const { return m_completion; }

private:
    const DragAndDropBetweenLockersActions m_actions;
    const std::shared_ptr<Locker> m_destinationLocker;
    const QList<QUrl> m_urlsToBeMoved;
    const std::function<void()> m_completion;
};

// The soft unmount after a drop between lockers: none while the locker is in use.
void unmountSoftlyUnlessInUse(Locker& locker);

}  // namespace cofferix
