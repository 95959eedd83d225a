#pragma once

#include <QList>
#include <QUrl>
#include <optional>

namespace cofferix {

// The browser's back and forward history of shown folders, oldest first; shared by reference
// (std::shared_ptr) between the centre scene, its main file view and its rename handler. The
// owner reads and writes both fields for back, forward and a reset; the operations keep the index
// on a listed folder (0 when the list is empty). Main thread only.
class ToolbarNavigationHistory {
public:
    // Records a shown folder: a folder other than the last one drops the forward part and is
    // appended; the index then lies on the last entry. No URL changes nothing.
    void push(const std::optional<QUrl>& url);
    // Drops folders that no longer exist: one at the current folder's location clears the
    // history; the others are removed and the index stays on the same folder.
    void removeUrls(const QList<QUrl>& removed);

    int currentDirectoryIndex = 0;
    QList<QUrl> urls;

private:
    int lastIndex() const { return urls.isEmpty() ? 0 : static_cast<int>(urls.size()) - 1; }
    int clampedIndex() const;
};

}  // namespace cofferix
