/*
 * Cuts, extends and thins the list of visited folders and moves the index along with each change.
 */
#include "browser/actions/ToolbarNavigationHistory.h"

#include <algorithm>

#include "common/files/FileLocation.h"

namespace cofferix {

// The owner may have set the index anywhere.
int ToolbarNavigationHistory::clampedIndex() const {
    return std::clamp(currentDirectoryIndex, 0, lastIndex());
}

void ToolbarNavigationHistory::push(const std::optional<QUrl>& url) {
    if (!url) {
        return;
    }
    // The comparison is with the last entry, not the current one: with A, B, C and index 0,
    // pushing C keeps the list and moves the index to 2, while pushing D leaves A, D and index 1.
    if (urls.isEmpty() || urls.last() != *url) {
        if (const int current = clampedIndex(); current != lastIndex()) {
            urls = urls.mid(0, current + 1);
        }
        urls.append(*url);
    }
    currentDirectoryIndex = lastIndex();
}

void ToolbarNavigationHistory::removeUrls(const QList<QUrl>& removed) {
    if (urls.isEmpty()) {
        return;
    }
    const int current = clampedIndex();
    const QUrl shown = urls.at(current);
    if (std::ranges::any_of(removed, [&](const QUrl& url) { return isSameLocation(url, shown); })) {
        currentDirectoryIndex = 0;
        urls.clear();
        return;
    }
    // Counts the removed entries ahead of the current one: in A, B, C with index 2, removing A
    // makes it 1, and C is then found at index 1.
    int before = 0;
    QList<QUrl> kept;
    for (int i = 0; i < urls.size(); ++i) {
        if (removed.contains(urls.at(i))) {
            before += i < current;
        } else {
            kept << urls.at(i);
        }
    }
    urls = std::move(kept);
    currentDirectoryIndex = current - before;
}

}  // namespace cofferix
