/*
 * Decides which files a paste uses, from two sources: the system clipboard and a list kept in this
 * object. The clipboard wins whenever it holds local files, so copyFiles has to clear it, or an
 * older copy made elsewhere would hide the new item. Clipboard data is reduced to local file URLs
 * in either of its two formats.
 */
#include "browser/actions/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace cofferix {

namespace {

const char* const kCopiedFilesType = "x-special/gnome-copied-files";

QList<QUrl> localFilesOf(const QList<QUrl>& urls) {
    QList<QUrl> files;
    for (const QUrl& url : urls) {
        if (url.isValid() && url.isLocalFile() && !url.toLocalFile().isEmpty()) {
            files << url;
        }
    }
    return files;
}

QList<QUrl> copiedFilesOf(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    const QByteArray operation = lines.isEmpty() ? QByteArray() : lines.takeFirst().trimmed();
    if (operation != "copy" && operation != "cut") {
        return {};
    }
    QList<QUrl> urls;
    for (const QByteArray& line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty()) {
            // Strict parsing turns a malformed line into an invalid URL, which localFilesOf drops.
            urls << QUrl::fromEncoded(trimmed, QUrl::StrictMode);
        }
    }
    return localFilesOf(urls);
}

}  // namespace

QList<QUrl> fileUrlsOf(const QMimeData* data) {
    if (!data) {
        return {};
    }
    if (data->hasUrls()) {
        // A URL list of web links alone is not an answer; the file manager's format is tried next.
        if (QList<QUrl> files = localFilesOf(data->urls()); !files.isEmpty()) {
            return files;
        }
    }
    if (data->hasFormat(QLatin1String(kCopiedFilesType))) {
        return copiedFilesOf(data->data(QLatin1String(kCopiedFilesType)));
    }
    return {};
}

Pasteboard& Pasteboard::shared() {
    static Pasteboard pasteboard(QGuiApplication::clipboard());
    return pasteboard;
}

Pasteboard::Pasteboard(QClipboard* generalPasteboard) : generalPasteboard(generalPasteboard) {}

void Pasteboard::copyFiles(const QList<QUrl>& urls, const std::shared_ptr<Locker>& locker) {
    if (generalPasteboard) {
        generalPasteboard->clear();
    }
    localPasteboard = PasteboardItem{urls, locker};
}

std::optional<PasteboardItem> Pasteboard::itemToPaste() const {
    if (QList<QUrl> general = readFileUrls(); !general.isEmpty()) {
        return PasteboardItem{std::move(general), {}};
    }
    if (localPasteboard && !localPasteboard->urls.isEmpty()) {
        return localPasteboard;
    }
    return std::nullopt;
}

QList<QUrl> Pasteboard::readFileUrls() const {
    return generalPasteboard ? fileUrlsOf(generalPasteboard->mimeData()) : QList<QUrl>();
}

}  // namespace cofferix
