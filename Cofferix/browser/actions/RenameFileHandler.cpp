/*
 * Renames one item inside a locker on disk, then brings the locker's records, the navigation
 * history and the cloud sync into line. Every route ends in the renameLocalFile that takes a
 * completion: it checks, moves in the background, then runs afterMove and reports. rename adds an
 * undo step on success, while undo and redo call renameLocalFile directly and add none. The disk
 * decides: a record update that throws is logged and the rename still counts as done. Records and
 * history match names after Unicode normalisation, so composed and decomposed spellings agree.
 */
#include "browser/actions/RenameFileHandler.h"

#include <QUndoCommand>
#include <filesystem>
#include <string>
#include <vector>

#include "VexoLogger/Logger.h"
#include "browser/actions/ToolbarNavigationHistory.h"
#include "browser/files/FileOperations.h"
#include "browser/files/FileUtilities.h"
#include "common/CommonError.h"
#include "lockers/ports/LockerSyncRunning.h"
#include "lockers/runtime/Locker.h"
#include "storage/user/RealmHelper.h"

namespace cofferix {

namespace fs = std::filesystem;

namespace {

const char* const kRenameLocalFile = "renameLocalFile(locker:urls:completion:)";
const char* const kRenameDBFile = "renameDBFile(oldName:newName:locker:)";

QString nfc(const QString& text) {
    // Brings equivalent spellings to one form: "é" as one code point or as "e" plus an accent
    // comes out the same.
    return text.normalized(QString::NormalizationForm_C);
}

// Two names on disk are one when their bytes are, or when both are UTF-8 and canonically
// equivalent.
bool isSameName(const std::string& a, const std::string& b) {
    if (a == b) {
        return true;
    }
    const QByteArray bytesA = QByteArray::fromStdString(a);
    const QByteArray bytesB = QByteArray::fromStdString(b);
    const QString textA = QString::fromUtf8(bytesA);
    const QString textB = QString::fromUtf8(bytesB);
    // The round trip rejects bytes that are not UTF-8. Decoding replaces them with the same
    // substitute character, so without it the single bytes FF and FE would pass as one name.
    return textA.toUtf8() == bytesA && textB.toUtf8() == bytesB && nfc(textA) == nfc(textB);
}

// The path's components after lexical normalisation, without the empty one of a trailing slash.
std::vector<std::string> pathComponents(const QUrl& url) {
    std::vector<std::string> parts;
    // "/a/b/../c/" gives "/", "a", "c"; the root counts as a part. Lexical normalisation looks
    // nothing up on disk, so it does not resolve links.
    for (const fs::path& part : localPath(url).lexically_normal()) {
        if (!part.empty()) {
            parts.push_back(part.string());
        }
    }
    return parts;
}

// A rename stays in its folder: the new URL names a sibling of the old item.
bool isSiblingRename(const RenameEntry& urls) {
    if (!urls.oldURL.isLocalFile() || !urls.newURL.isLocalFile()) {
        return false;
    }
    fs::path wanted = localPath(urls.newURL);
    if (!wanted.has_filename()) {
        wanted = wanted.parent_path();  // a folder's trailing slash
    }
    // Checked before normalising, which would fold "/a/b/.." into "/a/" and hide the dots.
    const fs::path name = wanted.filename();
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    const std::vector<std::string> oldParts = pathComponents(urls.oldURL);
    const std::vector<std::string> newParts = pathComponents(urls.newURL);
    // From "/a/b", "/a/c" has three parts too and passes; a new name with a slash, as in "/a/x/y",
    // makes four and is refused. Fewer than two parts leaves no parent to compare.
    if (oldParts.size() < 2 || oldParts.size() != newParts.size() || oldParts.back() == "..") {
        return false;
    }
    return std::equal(oldParts.begin(), oldParts.end() - 1, newParts.begin());
}

RenameResult failure(std::exception_ptr error) {
    return RenameResult{std::move(error), {}};
}

// The step a successful rename leaves on the undo history. It is pushed once the rename is done,
// so its first redo does nothing; its undo and its later redos rename without pushing.
class RenameUndoCommand final : public QUndoCommand {
public:
    RenameUndoCommand(std::weak_ptr<RenameFileHandler> handler, RenameFileHandlerParamsPtr params,
                      RenameCompletion completion)
        : m_handler(std::move(handler)),
          m_params(std::move(params)),
          m_completion(std::move(completion)) {}

    void undo() override {
        if (const auto handler = m_handler.lock()) {
            handler->renameReversed(m_params, m_completion);
        }
    }
    void redo() override {
        // exchange returns the old value: the first redo, made by the push itself, finds true,
        // clears it and skips; later ones find false and rename.
        if (!std::exchange(m_done, false)) {
            if (const auto handler = m_handler.lock()) {
                handler->renameLocalFile(m_params->locker, m_params->urls, m_completion);
            }
        }
    }

private:
    const std::weak_ptr<RenameFileHandler> m_handler;
    const RenameFileHandlerParamsPtr m_params;
    const RenameCompletion m_completion;
    bool m_done = true;
};

}  // namespace

QString recordName(const QUrl& url, const Locker& locker) {
    // With a mount at "/mnt/x", "/mnt/x/docs/a.txt" becomes "docs/a.txt". The slash in the prefix
    // keeps "/mnt/xy/a.txt" from matching; a path outside the mount comes back whole.
    QString path = url.adjusted(QUrl::StripTrailingSlash).toLocalFile();
    const QString prefix = locker.mountedPath() + QLatin1Char('/');
    return path.startsWith(prefix) ? path.mid(prefix.size()) : path;
}

std::shared_ptr<RenameFileHandler> RenameFileHandler::create(
    std::shared_ptr<CloudLockerSyncRequesting> cloudLockersSyncStarter,
    std::shared_ptr<ToolbarNavigationHistory> history, vexo::Logger* logger) {
    return std::shared_ptr<RenameFileHandler>(
        new RenameFileHandler(std::move(cloudLockersSyncStarter), std::move(history),
                              logger ? *logger : vexo::appLogger()));
}

RenameFileHandler::RenameFileHandler(
    std::shared_ptr<CloudLockerSyncRequesting> cloudLockersSyncStarter,
    std::shared_ptr<ToolbarNavigationHistory> history, vexo::Logger& logger)
    : m_cloudLockersSyncStarter(std::move(cloudLockersSyncStarter)),
      m_history(std::move(history)),
      m_logger(logger) {}

// Returns null when the move may go ahead, which is also the answer when the locker has no records
// or reading them throws.
std::exception_ptr RenameFileHandler::checkBeforeMove(const Locker& locker,
                                                      const RenameEntry& urls) const {
    // The title fields refuse "/", but this is the last place before the disk.
    if (!isSiblingRename(urls)) {
        return std::make_exception_ptr(CommonError::invalidURL());
    }
    const std::shared_ptr<RealmHelper>& records = locker.objectStoreHelper();
    if (!records) {
        return nullptr;
    }
    // Records name paths below the mount point, so a clash is the same path, not the same last
    // component.
    const QString wanted = nfc(recordName(urls.newURL, locker));
    try {
        for (const FileItem& item : records->allItems()) {
            if (nfc(item.name) == wanted) {
                return std::make_exception_ptr(CommonError::fileAlreadyExists());
            }
        }
    } catch (const std::exception& error) {
        // The records are a cache; the move itself never replaces an item.
        m_logger.error(std::string("Failed to read file records before rename: ") + error.what(),
                       vexo::LogCall{.function = kRenameLocalFile});
    }
    return nullptr;
}

void RenameFileHandler::renameLocalFile(const std::shared_ptr<Locker>& locker,
                                        const RenameEntry& urls, RenameCompletion completion) {
    if (!locker) {
        completion(failure(std::make_exception_ptr(CommonError::noAccessToLocker())));
        return;
    }
    if (std::exception_ptr refused = checkBeforeMove(*locker, urls)) {
        completion(failure(std::move(refused)));
        return;
    }
    // Taken as a pointer because the callback may outlive the handler; the logger itself has to
    // last until the move has ended.
    vexo::Logger* logger = &m_logger;
    moveItemsInBackground(
        urls.oldURL, urls.newURL,
        [weak = weak_from_this(), locker, urls, completion = std::move(completion),
         logger](const FileOperationResult& moved) {
            if (!moved.succeeded()) {
                logger->info(
                    "Rename action failed, files count - " + std::to_string(moved.urls.size()),
                    vexo::LogCall{.function = kRenameLocalFile});
                // The move never replaces: a taken name is already fileAlreadyExists.
                completion(failure(moved.error));
                return;
            }
            // Without the handler the rename on disk stands and is reported as a success, but
            // records, history and sync are not touched.
            if (const auto self = weak.lock()) {
                self->afterMove(locker, urls);
            }
            logger->info("Rename action performed", vexo::LogCall{.function = kRenameLocalFile});
            completion(RenameResult{nullptr, RenameSuccess{urls, locker->type()}});
        });
}

void RenameFileHandler::afterMove(const std::shared_ptr<Locker>& locker, const RenameEntry& urls) {
    renameDBFile(recordName(urls.oldURL, *locker), recordName(urls.newURL, *locker), *locker);
    rewriteHistory(urls);
    if (m_cloudLockersSyncStarter) {
        m_cloudLockersSyncStarter->requestLockerSync(locker, true, {}, true);
    }
}

rx::Observable<RenameSuccess> RenameFileHandler::renameLocalFile(std::shared_ptr<Locker> locker,
                                                                 RenameEntry urls) {
    // The function holds the handler strongly, so the observable can start a rename after the
    // caller has let the handler go. A result is either one error, or one value followed by
    // completion.
    return rx::Observable<RenameSuccess>::create(
        [self = shared_from_this(), locker = std::move(locker),
         urls = std::move(urls)](rx::Observer<RenameSuccess> observer) {
            self->renameLocalFile(locker, urls, [observer](const RenameResult& result) {
                if (!result.succeeded()) {
                    observer.onError(result.error);
                    return;
                }
                observer.onNext(result.success);
                observer.onCompleted();
            });
        });
}

void RenameFileHandler::rename(const RenameFileHandlerParamsPtr& params,
                               RenameCompletion completion) {
    renameLocalFile(
        params->locker, params->urls,
        [weak = weak_from_this(), params, completion](const RenameResult& result) {
            const auto self = weak.lock();
            if (self && result.succeeded() && params->undoManager) {
                // The undo stack owns the command and calls its redo inside push, when the item
                // already has its new name. Pushing before the completion lets the caller find the
                // step in place.
                params->undoManager->push(new RenameUndoCommand(self, params, completion));
            }
            if (completion) {
                completion(result);
            }
        });
}

void RenameFileHandler::renameReversed(const RenameFileHandlerParamsPtr& params,
                                       RenameCompletion completion) {
    const RenameFileHandlerParamsPtr reversed = params->reversed();
    // An undo passes the same checks as a first rename, so it fails when the old name has been
    // taken in the meantime.
    renameLocalFile(reversed->locker, reversed->urls, std::move(completion));
}

void RenameFileHandler::renameDBFile(const QString& oldName, const QString& newName,
                                     const Locker& locker) {
    const std::shared_ptr<RealmHelper>& records = locker.objectStoreHelper();
    if (!records) {
        return;
    }
    try {
        const QString wanted = nfc(oldName);
        for (const FileItem& item : records->allItems()) {
            // Both sides are normalised and the new name is written in that form, so a record is
            // found whichever spelling the disk uses. The first match ends the loop.
            if (nfc(item.name) == wanted) {
                records->write(RealmHelper::renameItemWriteBlock(item, nfc(newName)));
                return;
            }
        }
    } catch (const std::exception&) {
        m_logger.error("Failed to update object in DB after rename action",
                       vexo::LogCall{.function = kRenameDBFile});
    }
}

void RenameFileHandler::rewriteHistory(const RenameEntry& urls) {
    if (!m_history) {
        return;
    }
    const std::vector<std::string> oldParts = pathComponents(urls.oldURL);
    fs::path newPath = localPath(urls.newURL).lexically_normal();
    if (!newPath.has_filename()) {
        newPath = newPath.parent_path();
    }
    for (QUrl& entry : m_history->urls) {
        const std::vector<std::string> parts = pathComponents(entry);
        // The length test has to come first, since equal reads as many parts from the entry as the
        // old path has. Whole parts are compared: for "/m/docs", "/m/docs/a" matches and
        // "/m/docs2" does not.
        if (parts.size() < oldParts.size() ||
            !std::equal(oldParts.begin(), oldParts.end(), parts.begin(), isSameName)) {
            continue;
        }
        fs::path moved = newPath;
        // The parts below the renamed item are put back on: from "/m/docs" to "/m/work",
        // "/m/docs/a/b" becomes "/m/work/a/b". Entries are changed in place, so their number and
        // order stay.
        for (auto part = parts.begin() + static_cast<std::ptrdiff_t>(oldParts.size());
             part != parts.end(); ++part) {
            moved /= *part;
        }
        entry = fileUrl(moved);
    }
}

}  // namespace cofferix
