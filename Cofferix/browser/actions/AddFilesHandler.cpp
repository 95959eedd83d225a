/*
 * Adds files to a folder in two stages: the sources are sorted by name conflict, then copied in up
 * to three batches. The sorting loop stops at each dialog and goes on from its answer. The sorted
 * lists become batches in a shared Run, and runNextBatch and batchEnded call each other until none
 * is left, when the completion is queued on the main queue. Plain and keep-both batches go through
 * copy, the rest through replace, which copies beside the target and then swaps the two. The Run
 * carries the error, the copied sources and the byte totals from batch to batch.
 */
#include "browser/actions/AddFilesHandler.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "VexoLogger/Logger.h"
#include "browser/actions/PresentedLockerTracking.h"
#include "browser/files/FileUtilities.h"
#include "browser/files/FilesCopier.h"
#include "browser/models/AnimationPresenter.h"
#include "browser/models/FilesActionLogger.h"
#include "common/CommonError.h"
#include "common/files/FileLocation.h"
#include "common/files/MoveItem.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/MainQueue.h"
#include "lockers/records/LockerFolderRules.h"
#include "rx/Event.h"
#include "shell/DialogPresenter.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

namespace fs = std::filesystem;

namespace {

// Anything there, a dangling link too.
bool existsAt(const fs::path& path) {
    // The error_code overload keeps a failed look-up from throwing into the conflict loop.
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

// A folder URL may end in a slash, which leaves the path without a file name: "/a/b/" has an empty
// last part, so the name is taken from its parent path "/a/b" and gives "b".
fs::path nameOf(const QUrl& url) {
    fs::path path = localPath(url);
    return path.has_filename() ? path.filename() : path.parent_path().filename();
}

// Where a source lands when its name is kept: "/s/a.txt" added to "/d" gives "/d/a.txt".
QUrl targetFor(const QUrl& source, const QUrl& destination) {
    return fileUrl(localPath(destination) / nameOf(source));
}

QString displayName(const QUrl& source) {
    return QString::fromStdString(nameOf(source).string());
}

// The conflicts of one add, settled one question after the other.
struct Resolution {
    QList<QUrl> urls;
    QUrl destination;
    std::shared_ptr<DialogPresenter> dialogs;
    std::function<void(ResolvedSources)> done;
    // Index of the next source to look at; setting it to the size of urls ends the sorting.
    int next = 0;
    // Answers that stand for all later conflicts. At most one of the three is true, since no
    // further conflict question is asked once one is set.
    bool replaceAll = false;
    bool keepBothAll = false;
    bool skipAll = false;
    ResolvedSources sources;
};

// The buttons are numbered in the order askAboutConflict lists them, which differs from the enum:
// button 2 is keep both, whose enum value is 1, so the number can't simply be cast. A missing
// button counts as 1 and ends as stop.
ConflictAction actionOf(const DialogPresenter::Answer& answer) {
    switch (answer.button.value_or(1)) {
        case 0:
            return ConflictAction::replace;
        case 2:
            return answer.lastButtonAlternative ? ConflictAction::skip : ConflictAction::keepBoth;
        default:
            return ConflictAction::stop;
    }
}

// Declared ahead because the two functions call each other: the loop asks, and the answer resumes
// the loop.
void resolveNext(const std::shared_ptr<Resolution>& r);

void askAboutConflict(const std::shared_ptr<Resolution>& r, const QUrl& source) {
    DialogPresenter::Question question;
    question.message = uikit::formatLocalized(
        uikit::localizedString(QStringLiteral("file_already_exists")), {displayName(source)});
    question.buttons = QStringList{uikit::localizedString(QStringLiteral("replace_file")),
                                   uikit::localizedString(QStringLiteral("stop")),
                                   uikit::localizedString(QStringLiteral("keep_both"))};
    question.lastButtonAlternative = uikit::localizedString(QStringLiteral("skip"));
    // With a single source there is nothing further the answer could apply to.
    if (r->urls.size() > 1) {
        question.checkBoxTitle = uikit::localizedString(QStringLiteral("apply_to_all"));
    }
    question.returnButton = 0;
    question.escapeButton = 1;
    // The callback holds the Resolution, which keeps the sorting state alive while the dialog is
    // open.
    r->dialogs->ask(question, [r, source](const DialogPresenter::Answer& answer) {
        const bool all = answer.checkBoxTicked;
        switch (actionOf(answer)) {
            case ConflictAction::replace:
                r->sources.replace << source;
                r->replaceAll = all;
                r->keepBothAll = false;
                break;
            case ConflictAction::keepBoth:
                r->sources.keepBoth << source;
                r->keepBothAll = all;
                r->replaceAll = false;
                break;
            case ConflictAction::skip:
                r->skipAll = all;
                r->replaceAll = false;
                r->keepBothAll = false;
                break;
            case ConflictAction::stop:
                // Stop drops this source and those after it, but the ones already sorted are still
                // handed on. With three sources and stop at the second, next becomes 3 and only
                // the first can be copied.
                r->next = static_cast<int>(r->urls.size());
                break;
        }
        resolveNext(r);
    });
}

// Sorts sources until one needs a dialog, then returns; the dialog's callback calls it again. The
// order of the checks matters, since each one relies on the earlier ones having ruled their case
// out.
void resolveNext(const std::shared_ptr<Resolution>& r) {
    while (r->next < r->urls.size()) {
        // The index moves on before the source is handled, so a resumed call starts with the
        // following source and doesn't ask about the same one again.
        const QUrl source = r->urls.at(r->next++);
        // Walking a folder while its own copy grows inside it never ends well.
        if (isSameOrDescendant(source, r->destination)) {
            r->sources.containingDestination << source;
            continue;
        }
        const QUrl target = targetFor(source, r->destination);
        if (!existsAt(localPath(target))) {
            r->sources.plain << source;
            continue;
        }
        // Tested before the standing answers, so that "replace" for all can't make an item replace
        // itself.
        if (isSameLocation(source, target)) {
            r->sources.keepBoth << source;  // copied beside itself under a free name
            continue;
        }
        std::error_code ignored;
        // A folder from deeper inside the destination may lie within the very item it would
        // replace: with destination "/d" and source "/d/x/x" the target is "/d/x", and removing
        // that would take the source along. Such a folder gets a notice and enters no list, even
        // under a standing answer. A link to a folder is not caught here, as symlink_status
        // doesn't follow it.
        if (isSameOrDescendant(r->destination, source) &&
            fs::symlink_status(localPath(source), ignored).type() == fs::file_type::directory) {
            DialogPresenter::Question told;
            told.message = uikit::formatLocalized(
                uikit::localizedString(QStringLiteral("folder_cant_be_replaced_by_containing")),
                {displayName(source)});
            told.buttons = QStringList{uikit::localizedString(QStringLiteral("close"))};
            told.escapeButton = 0;
            told.style = DialogPresenter::Question::Style::informational;
            r->dialogs->ask(told, [r](const DialogPresenter::Answer&) { resolveNext(r); });
            return;
        }
        // A standing answer settles the source without a dialog. Under skipAll it enters no list,
        // so it is neither copied nor reported as an error.
        if (r->replaceAll) {
            r->sources.replace << source;
        } else if (r->keepBothAll) {
            r->sources.keepBoth << source;
        } else if (!r->skipAll) {
            askAboutConflict(r, source);
            return;
        }
    }
    // Emptying the slot first makes sure the callback runs once and releases whatever it captured.
    if (const auto done = std::exchange(r->done, nullptr)) {
        done(std::move(r->sources));
    }
}

// A free hidden name beside `target` for the copy that replaces it; short, so that a target
// whose name is as long as a name may be still gets one.
fs::path temporaryBeside(const fs::path& target) {
    // The process id keeps two running processes apart, and the counter steps over names already
    // taken, such as those left from an earlier replacement.
    for (int attempt = 0;; ++attempt) {
        fs::path candidate =
            target.parent_path() /
            (".cofferix-replace-" + std::to_string(::getpid()) + "-" + std::to_string(attempt));
        if (!existsAt(candidate)) {
            return candidate;
        }
    }
}

// Puts the finished copy at `target`; the old item ends at `copy`'s path (nothing is there when
// the target went meanwhile). Where the file system cannot exchange, the old item is moved aside
// first, so one of the two is always in place.
void exchangeIntoPlace(const fs::path& copy, const fs::path& target) {
    // The exchange swaps both names in one step, so the target's name never goes missing. It needs
    // an item at both paths, hence the separate ENOENT case.
    if (::renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        return;
    }
    if (errno == ENOENT) {
        moveItemNoReplace(fileUrl(copy), fileUrl(target));
        return;
    }
    // These three codes mean that the exchange isn't available here, and the moves below stand in
    // for it. Other errors go to the caller, which then reports the target as kept.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        throw fs::filesystem_error("exchange", target,
                                   std::error_code(errno, std::generic_category()));
    }
    // The copy still occupies its own temporary name, so the search yields another one, for
    // instance ending in 1 when the copy's ends in 0.
    const fs::path aside = temporaryBeside(target);
    moveItemNoReplace(fileUrl(target), fileUrl(aside));
    try {
        moveItemNoReplace(fileUrl(copy), fileUrl(target));
    } catch (...) {
        // The old item goes back under its name before the error is passed on.
        moveItemNoReplace(fileUrl(aside), fileUrl(target));
        throw;
    }
    // Leaves the old item where the exchange would have put it, so the caller removes the same
    // path in both cases.
    moveItemNoReplace(fileUrl(aside), fileUrl(copy));
}

}  // namespace

// One add while it runs: the batches still to run, the error slot and the copied sources.
struct AddFilesHandler::Run {
    QUrl destination;
    std::function<void(double)> onProgress;
    std::function<bool()> shouldCancel;
    std::function<void(const AddFilesResult&)> completion;
    // (sources, kind): 0 plain, 1 keep both, 2 replace; in the order they run.
    std::vector<std::pair<QList<QUrl>, int>> batches;
    std::size_t next = 0;
    // Starts with the containment error, if there is one, and is overwritten by each batch that
    // fails.
    std::exception_ptr error;
    QList<QUrl> copied;
    // True once this run has started the spinner, so a run that never started it doesn't stop it
    // either.
    bool spinning = false;
    // The bytes of the batches that ended, so the sink sees one growing total.
    std::shared_ptr<std::atomic<double>> endedBytes = std::make_shared<std::atomic<double>>(0);
    std::shared_ptr<std::atomic<double>> batchBytes = std::make_shared<std::atomic<double>>(0);
};

std::shared_ptr<AddFilesHandler> AddFilesHandler::create(
    AnimationPresenter* animation, bool trackEventsAndCountUsage,
    std::optional<AddFilesSource> addFilesSource, Collaborators collaborators) {
    // The constructor is private, which rules out std::make_shared.
    return std::shared_ptr<AddFilesHandler>(new AddFilesHandler(
        animation, trackEventsAndCountUsage, addFilesSource, std::move(collaborators)));
}

// m_logger is chosen from the member m_collaborators, as the parameter has been moved from by
// then. This relies on m_collaborators being declared before m_logger.
AddFilesHandler::AddFilesHandler(AnimationPresenter* animation, bool trackEventsAndCountUsage,
                                 std::optional<AddFilesSource> addFilesSource,
                                 Collaborators collaborators)
    : m_animation(animation),
      m_trackEventsAndCountUsage(trackEventsAndCountUsage),
      m_addFilesSource(addFilesSource),
      m_collaborators(std::move(collaborators)),
      m_logger(m_collaborators.logger ? *m_collaborators.logger : vexo::appLogger()) {}

// The Resolution shares the dialogs and holds no reference to the handler, so open questions can
// still be answered after the handler is gone.
void AddFilesHandler::resolveConflicts(const QList<QUrl>& urls, const QUrl& destination,
                                       std::function<void(ResolvedSources)> done) {
    auto resolution = std::make_shared<Resolution>();
    resolution->urls = urls;
    resolution->destination = destination;
    resolution->dialogs = m_collaborators.dialogs;
    resolution->done = std::move(done);
    resolveNext(resolution);
}

void AddFilesHandler::addFiles(const QList<QUrl>& urls, const QUrl& destination,
                               std::function<void(double)> onProgress,
                               std::function<bool()> shouldCancel,
                               std::function<void(const AddFilesResult&)> completion) {
    auto run = std::make_shared<Run>();
    run->destination = destination;
    run->onProgress = std::move(onProgress);
    run->shouldCancel = std::move(shouldCancel);
    run->completion = std::move(completion);
    resolveConflicts(urls, destination, [weak = weak_from_this(), run](ResolvedSources sources) {
        // If the handler went while a question was open, nothing is copied and the completion
        // isn't called.
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        if (!sources.containingDestination.isEmpty()) {
            run->error = std::make_exception_ptr(CommonError::copyFolderToItself(
                displayName(sources.containingDestination.first())));
        }
        for (auto& [list, kind] : {std::pair{sources.plain, 0}, std::pair{sources.keepBoth, 1},
                                   std::pair{sources.replace, 2}}) {
            // Empty lists make no batch. When all are empty, runNextBatch goes straight to the
            // completion, with the containment error if one was set.
            if (!list.isEmpty()) {
                run->batches.emplace_back(list, kind);
            }
        }
        self->runNextBatch(run);
    });
}

void AddFilesHandler::runNextBatch(const std::shared_ptr<Run>& run) {
    if (run->next == run->batches.size()) {
        if (run->spinning && m_animation) {
            m_animation->stopAnimation();
        }
        // Once every batch has ended, and never inside the caller's own call.
        dispatch::main().async([run] {
            if (run->completion) {
                run->completion(AddFilesResult{run->error, run->copied});
            }
        });
        return;
    }
    // The reference into the vector stays valid because batches is filled before the first call
    // and not changed afterwards.
    const auto& [sources, kind] = run->batches.at(run->next++);
    // A refused batch copies nothing and so doesn't start the spinner; a later batch still can.
    if (!run->spinning && m_animation && !refusal(sources)) {
        m_animation->startAnimation();
        run->spinning = true;
    }
    // The previous batch's bytes are already in endedBytes. Without the reset, a batch that
    // reports no progress would add them a second time.
    run->batchBytes->store(0);
    std::function<void(double)> progress;
    if (run->onProgress) {
        // Called on a background thread, which is why the totals are atomics held by shared
        // pointers. If the ended batches came to 300 bytes and this one reports 50, the sink
        // receives 350.
        progress = [sink = run->onProgress, ended = run->endedBytes,
                    batch = run->batchBytes](double bytes) {
            batch->store(bytes);
            sink(ended->load() + bytes);
        };
    }
    auto ended = [weak = weak_from_this(), run, sources](const FileOperationResult& result) {
        // Bytes of a failed batch count too, so the total never drops back when the next one
        // starts.
        run->endedBytes->store(run->endedBytes->load() + run->batchBytes->load());
        if (const auto self = weak.lock()) {
            self->batchEnded(run, sources, result);
        }
    };
    if (kind == 2) {
        replace(sources, run->destination, progress, run->shouldCancel, ended);
    } else {
        copy(sources, run->destination, progress, run->shouldCancel, kind == 1, ended);
    }
}

// A failed batch doesn't hold back the ones after it. Its sources stay out of the copied list as a
// whole, even if some of them did arrive.
void AddFilesHandler::batchEnded(const std::shared_ptr<Run>& run, const QList<QUrl>& sources,
                                 const FileOperationResult& result) {
    const FilesActionLogger logger(&m_logger);
    if (!result.succeeded()) {
        logger.errorMessage(FileActionLogType::copy, result.error, sources, result.urls);
        run->error = result.error;
    } else {
        track(sources);
        logger.successMessage(FileActionLogType::copy, sources, result.urls);
        run->copied << sources;
    }
    runNextBatch(run);
}

void AddFilesHandler::track(const QList<QUrl>& sources) {
    if (m_trackEventsAndCountUsage) {
        trackForPresentedLocker(m_collaborators.grouping.get(), m_collaborators.presentedLocker,
                                EventAction::addFileSuccess, sources, m_addFilesSource);
    }
}

// One match refuses the entire batch, and a batch holding both kinds gets the locker error.
std::exception_ptr AddFilesHandler::refusal(const QList<QUrl>& urls) const {
    if (containsFile(QStringLiteral("locker"), urls, m_logger)) {
        return std::make_exception_ptr(CommonError::lockerInLockerUnsupported());
    }
    if (containsFile(QStringLiteral("app"), urls, m_logger)) {
        return std::make_exception_ptr(CommonError::appInLockerUnsupported());
    }
    return nullptr;
}

void AddFilesHandler::copy(const QList<QUrl>& urls, const QUrl& destination,
                           std::function<void(double)> onProgress,
                           std::function<bool()> shouldCancel, bool keepBoth,
                           FileOperationCompletion completion) {
    if (std::exception_ptr refused = refusal(urls)) {
        // Even a refusal is reported through the main queue, so the completion never runs inside
        // the call to copy.
        dispatch::main().async([completion = std::move(completion), refused, urls] {
            completion(FileOperationResult::failure(refused, urls));
        });
        return;
    }
    copyItemsInBackground(urls, destination, std::move(onProgress), std::move(shouldCancel),
                          keepBoth, std::move(completion));
}

void AddFilesHandler::replace(const QList<QUrl>& urls, const QUrl& destination,
                              std::function<void(double)> onProgress,
                              std::function<bool()> shouldCancel,
                              FileOperationCompletion completion) {
    m_logger.info(
        "File replace action started",
        vexo::LogCall{.function = "replace(urls:destination:onProgress:shouldCancel:completion:)"});
    if (std::exception_ptr refused = refusal(urls)) {
        dispatch::main().async([completion = std::move(completion), refused, urls] {
            completion(FileOperationResult::failure(refused, urls));
        });
        return;
    }
    // The background work captures the logger's address and not the handler, so it can finish
    // after the handler is gone, provided the logger still exists.
    vexo::Logger* log = &m_logger;
    dispatch::globalQueue(dispatch::QoS::UserInitiated)
        .async([urls, destination, onProgress = std::move(onProgress),
                shouldCancel = std::move(shouldCancel), completion = std::move(completion), log] {
            QList<QUrl> targets;
            QList<QUrl> removed;
            QList<QUrl> failed;
            QList<QUrl> kept;
            std::exception_ptr error;
            // FilesCopier reports steps, which are summed over all sources: steps of 40, 60 and 50
            // reach the sink as 40, 100 and 150.
            double copiedBytes = 0;
            for (const QUrl& source : urls) {
                const QUrl target = targetFor(source, destination);
                targets << target;
                // The temporary copy lies in the target's own folder, because a rename can't cross
                // file systems.
                const fs::path temporary = temporaryBeside(localPath(target));
                try {
                    FilesCopier(
                        source, fileUrl(temporary),
                        [&](double bytes) {
                            copiedBytes += bytes;
                            if (onProgress) {
                                onProgress(copiedBytes);
                            }
                        },
                        shouldCancel)
                        .copy();
                    // Reached only after a complete copy; a failure or cancel before this point
                    // leaves the target untouched.
                    exchangeIntoPlace(temporary, localPath(target));
                    removed << target;
                } catch (...) {
                    error = std::current_exception();
                    failed << source;
                    kept << target;
                }
                // The old item after an exchange, or what a failed copy left.
                std::error_code ignored;
                fs::remove_all(temporary, ignored);
                // After any other failure the loop goes on with the next source, and the last
                // error is the one reported.
                if (const auto common = rx::errorAs<CommonError>(error);
                    common && common->kind() == CommonError::Case::copyCanceled) {
                    break;  // a cancel ends the batch
                }
            }
            FileOperationResult result = error ? FileOperationResult::failure(error, failed)
                                               : FileOperationResult::success(urls);
            dispatch::main().async([targets, removed, kept, result = std::move(result),
                                    completion = std::move(completion), log] {
                const FilesActionLogger logger(log);
                // This entry covers the old items that were replaced; batchEnded logs the copying
                // separately. After a cancel, targets holds only the sources reached so far.
                if (kept.isEmpty()) {
                    logger.successMessage(FileActionLogType::deleteAction, targets, removed);
                } else {
                    logger.errorMessage(FileActionLogType::deleteAction, result.error, targets,
                                        kept);
                }
                completion(result);
            });
        });
}

}  // namespace cofferix
