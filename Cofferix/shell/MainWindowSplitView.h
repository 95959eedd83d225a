#pragma once

#include <QUrl>
#include <optional>

namespace cofferix {

// What the main window asks of its three-pane content, which adopts this: the center scene's
// current folder and its moves, and the presented locker. Content that does not adopt it gives
// the window no folder to move. GUI thread.
class MainWindowSplitView {
public:
    virtual ~MainWindowSplitView() = default;

    // The center scene's current folder; none while it shows none.
    virtual std::optional<QUrl> currentFolder() const = 0;
    // Records `folder` in the navigation history, then makes it the current folder.
    virtual void goToFolder(const QUrl& folder) = 0;
    // The center scene shows the presented locker again.
    virtual void showPresentedLocker() = 0;
};

}  // namespace cofferix
