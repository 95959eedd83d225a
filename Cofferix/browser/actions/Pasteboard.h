#pragma once

#include <QList>
#include <QUrl>
#include <memory>
#include <optional>

#include "browser/actions/RenameRecords.h"

class QClipboard;
class QMimeData;

namespace cofferix {

// The application's pasteboard: the system clipboard and the files copied inside the
// application with the locker they came from. Main thread only.
class Pasteboard {
public:
    // Made on first use over the application's clipboard, without a local item.
    static Pasteboard& shared();

    explicit Pasteboard(QClipboard* generalPasteboard);

    // A copy inside the application: the clipboard is cleared, so nothing of the copy is
    // offered to other programs, and the files become the local item.
    void copyFiles(const QList<QUrl>& urls, const std::shared_ptr<Locker>& locker);
    // What a paste uses: the clipboard's files without a locker or, when it has none, the local
    // item's files and locker; none when neither has files.
    std::optional<PasteboardItem> itemToPaste() const;
    // The local files of the clipboard, in its order.
    QList<QUrl> readFileUrls() const;

    QClipboard* const generalPasteboard;
    std::optional<PasteboardItem> localPasteboard;
};

// The local file URLs of clipboard data: its URL list or, without one, the file manager's
// "x-special/gnome-copied-files" ("copy" or "cut", then one URI a line). Anything else gives
// an empty list.
QList<QUrl> fileUrlsOf(const QMimeData* data);

}  // namespace cofferix
