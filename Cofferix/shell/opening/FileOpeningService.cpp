/*
 * Turns open requests into a sign-in answer, a flow for the caller to start, a mounted locker or a
 * new locker filled from folders. handleOpen picks one route per request; the sign-in,
 * acknowledgements and Dropbox routes answer through its completion before it returns, while the
 * other routes work through the locker port. A folder conversion runs in stages: parse, check on
 * the folderChecks queue, return to the main queue, ask, wait for a ready user, mount, copy. Each
 * asynchronous stage holds only a weak reference, so the chain stops quietly once the service is
 * gone, which also means the service must be owned by a shared_ptr.
 */
#include "shell/opening/FileOpeningService.h"

#include <QDir>
#include <QFileInfo>
#include <map>

#include "VexoLogger/Logger.h"
#include "common/analytics/EventLabels.h"
#include "common/files/FileLocation.h"
#include "common/files/PathExtension.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/MainQueue.h"
#include "lockers/records/LockerFolderRules.h"
#include "lockers/records/LockerPaths.h"
#include "mountwatch/MountInfo.h"
#include "shell/DialogPresenter.h"
#include "shell/KitBridges.h"
#include "shell/opening/UserReadiness.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

namespace {

// Used for both mounts: a newly created conversion locker and an opened locker package.
constexpr int kMountRetryCount = 3;
constexpr int kListedFolders = 10;
constexpr int kListedFolderLength = 100;
// Caps the paths on the debug line only; the error line still counts every refused folder.
constexpr int kLoggedRefusedPaths = 5;

// Intent and success events share this label and differ in category and action. The intent is sent
// before the locker's type is known, so only the success event can tell local from cloud.
TrackableEvent conversionEvent(EventCategory category, EventAction action) {
    return TrackableEvent{
        category,     action,      rawValue(LockerCreationSource::convertToLocker), 0, std::nullopt,
        std::nullopt, std::nullopt};
}

// Without a slash lastIndexOf gives -1, so mid(0) returns the whole string.
QString lastComponent(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// cleanPath comes first because a trailing slash would leave an empty last component:
// "/data/Trip.old/" becomes "/data/Trip.old", then "Trip.old", then "Trip". Both conversionRefusal
// and newLockerURL use this, so a folder that passes the check can also name the locker.
std::optional<QString> lockerName(const QString& folder) {
    QString name = deletingPathExtension(lastComponent(QDir::cleanPath(folder)));
    if (hasForbiddenFileNameCharacters(name)) {
        for (const QChar character : uikit::InvalidCharactersDTO::invalidFileNameCharacters()) {
            name.replace(character, QLatin1Char('_'));
        }
    }
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

}  // namespace

// With 12 folders this gives ten path lines and a last line ending in "+2".
QString conversionFolderList(const QStringList& folders) {
    QStringList lines;
    for (const QString& folder : folders.mid(0, kListedFolders)) {
        // A longer path keeps its first 49 and last 50 characters around one ellipsis, 100 in all,
        // so both the start of the path and the folder's own name stay visible.
        lines << (folder.size() <= kListedFolderLength
                      ? folder
                      : folder.left(kListedFolderLength / 2 - 1) + QChar(0x2026) +
                            folder.right(kListedFolderLength / 2));
    }
    if (folders.size() > kListedFolders) {
        lines << QStringLiteral("\u2026 +%1").arg(folders.size() - kListedFolders);
    }
    return lines.join(QLatin1Char('\n'));
}

// For "/data/Trip.old" the parent is "/data" and the name "Trip", so the locker lands next to the
// source folder and not inside it. The path is cleaned here too, since with a trailing slash
// QFileInfo would give the folder itself as the parent.
std::optional<QUrl> newLockerURL(const QString& firstFolder) {
    const std::optional<QString> name = lockerName(firstFolder);
    if (!name) {
        return std::nullopt;
    }
    const QString parent = QFileInfo(QDir::cleanPath(firstFolder)).path();
    return nextFreeFileURL(parent + QLatin1Char('/') + *name + QLatin1Char('.') +
                           QLatin1String(LockerPaths::kLockerExtension));
}

FileOpeningService::FileOpeningService(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)) {}

void FileOpeningService::handleOpen(const QStringList& urls,
                                    std::function<void(const FileOpeningResult&)> completion) {
    // Captures by reference, so it may only be called before handleOpen returns. The check lets
    // callers pass an empty completion.
    const auto answer = [&](const FileOpeningResult& result) {
        if (completion) {
            completion(result);
        }
    };
    // Runs before any routing, so a refused request has no effect but the log line; the completion
    // is not called.
    if (const std::optional<QString> refusal = openRequestRefusal(urls)) {
        m_collaborators.logger->error("Refused an open request: " + refusal->toStdString());
        return;
    }
    // The keychain is asked only when the answer matters.
    const bool dropboxRedirect =
        !urls.isEmpty() && splitURL(urls.first()).scheme == QLatin1String("cofferixauth");
    // Only the first URL decides the Dropbox condition, and the && skips hasSecretKey for other
    // schemes and for an empty list.
    switch (routeOf(urls, dropboxRedirect && m_collaborators.hasSecretKey())) {
        case OpenRoute::nothing:
        case OpenRoute::ignored:
            return;
        case OpenRoute::signIn:
            answerSignIn(urls.first(), answer);
            return;
        case OpenRoute::acknowledgements:
            answer(
                FileOpeningServiceFlow{FileOpeningServiceFlow::Kind::showAcknowledgements, {}, {}});
            return;
        case OpenRoute::folderConversion:
            convertFolders(urls.first());
            return;
        case OpenRoute::dropboxToken:
            answer(FileOpeningServiceFlow{
                FileOpeningServiceFlow::Kind::startDropboxTokenFlow, {}, urls.first()});
            return;
        case OpenRoute::lockerPackages:
            openLockerPackages(urls);
            return;
    }
}

void FileOpeningService::answerSignIn(
    const QString& url, const std::function<void(const FileOpeningResult&)>& completion) {
    // With a user already signed in, the URL is not parsed at all and the caller gets
    // URLParsingFailed.
    if (m_collaborators.signedIn()) {
        completion(FileOpeningServiceError::URLParsingFailed);
        m_collaborators.logger->error("Failed to parse URL in Cofferix.FileOpeningService");
        return;
    }
    const SignInAnswer answer = signInAnswer(url);
    if (const auto* login = std::get_if<LoginParameters>(&answer.result)) {
        completion(FileOpeningServiceFlow{FileOpeningServiceFlow::Kind::startLogin, *login, {}});
    } else {
        completion(std::get<FileOpeningServiceError>(answer.result));
    }
    // The log line is independent of the result, so it is written after either a login or an error
    // whenever signInAnswer supplies one.
    if (answer.errorLine) {
        m_collaborators.logger->error(answer.errorLine->toStdString());
    }
}

void FileOpeningService::convertFolders(const QString& url) {
    const std::optional<QStringList> paths = conversionPaths(url);
    // No value means the URL could not be read as a conversion; an empty list is a readable
    // request that names no folders and is handled further down.
    if (!paths) {
        m_collaborators.logger->error(
            "Files convertion to locker failed: The operation couldn\u2019t be completed. "
            "(Cofferix.FileOpeningService.FileOpeningServiceError error 0.)");
        return;
    }
    // Checked before the intent is tracked and before any folder is touched, so an oversized
    // request costs neither an event nor file system work.
    if (paths->size() > kMaxConversionFolders) {
        m_collaborators.logger->error("Refused an open request: a conversion of " +
                                      std::to_string(paths->size()) + " folders, more than " +
                                      std::to_string(kMaxConversionFolders));
        return;
    }
    m_collaborators.track(
        conversionEvent(EventCategory::fileManagement, EventAction::createLockerIntent));
    // The intent has been counted by now, but there is nothing to check or ask about.
    if (paths->isEmpty()) {
        return;
    }
    // The checks touch the file system, which may hang (a stalled network or FUSE mount): never on
    // the window's thread.
    const std::weak_ptr<FileOpeningService> weak = weak_from_this();
    m_collaborators.folderChecks->async([weak, paths = *paths] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        QStringList folders = self->acceptedConversionFolders(paths);
        // Dialogs and the locker port belong to the GUI thread, so the result hops back before
        // use. If every folder was refused, no question is shown.
        dispatch::main().async([weak, folders = std::move(folders)] {
            const auto service = weak.lock();
            if (service && !folders.isEmpty()) {
                service->askToConvert(folders);
            }
        });
    });
}

// Any web page can open a conversion URL through the desktop's scheme handler, so nothing is
// copied before the user has seen the list and agreed.
void FileOpeningService::askToConvert(const QStringList& folders) {
    uikit::AlertInformationDataProviding alert;
    alert.title = uikit::localizedString(QStringLiteral("convert_folders_alert_title"));
    alert.subtitle =
        uikit::formatLocalized(uikit::localizedString(QStringLiteral("convert_folders_alert_body")),
                               {conversionFolderList(folders)});
    alert.firstButtonTitle =
        uikit::localizedString(QStringLiteral("convert_folders_alert_convert"));
    alert.secondButtonTitle =
        uikit::localizedString(QStringLiteral("convert_folders_alert_cancel"));
    const std::weak_ptr<FileOpeningService> weak = weak_from_this();
    // Anything but the first button ends the conversion here. The folder list is captured by value
    // because the answer comes after this method has returned.
    m_collaborators.dialogs->showAlert(alert, [weak, folders](DialogPresenter::AlertButton button) {
        const auto self = weak.lock();
        if (!self || button != DialogPresenter::AlertButton::first) {
            return;
        }
        QList<QUrl> urls;
        for (const QString& folder : folders) {
            urls << QUrl::fromLocalFile(folder);
        }
        self->convertFoldersToLocker(
            urls, [weak](const QList<QUrl>& copied, std::optional<LockerType> type) {
                const auto service = weak.lock();
                // A missing type is how createLockerFromFolders reports that no locker could be
                // made, and an empty list means nothing was copied; neither counts as a success.
                if (!service || !type || copied.isEmpty()) {
                    return;
                }
                service->m_collaborators.track(
                    conversionEvent(*type == LockerType::local ? EventCategory::fileManagement
                                                               : EventCategory::cloudFileManagement,
                                    EventAction::createLockerSuccess));
            });
    });
}

QStringList FileOpeningService::acceptedConversionFolders(const QStringList& paths) const {
    // Read once so that all paths are judged against the same set of mounts.
    const std::vector<QString> mountPoints = m_collaborators.lockerMountPoints();
    QStringList accepted;
    // Keyed by reason, so the log lists reasons in sorted order and each path counts once, under
    // the first rule it broke. With five paths, one a link and one missing, the line reads "Not
    // converting 2 of 5 folders to a locker: 1 a symbolic link, 1 not an existing folder".
    std::map<QString, int> refusals;
    QStringList refusedPaths;
    for (const QString& path : paths) {
        if (const std::optional<QString> refusal = conversionRefusal(path, mountPoints)) {
            ++refusals[*refusal];
            if (refusedPaths.size() < kLoggedRefusedPaths) {
                refusedPaths << path;
            }
        } else {
            // The cleaned form is what the user is shown and what gets copied; order and
            // duplicates are kept.
            accepted << QDir::cleanPath(path);
        }
    }
    if (refusals.empty()) {
        return accepted;
    }
    const qsizetype refused = paths.size() - accepted.size();
    QStringList reasons;
    for (const auto& [reason, count] : refusals) {
        reasons << QStringLiteral("%1 %2").arg(count).arg(reason);
    }
    m_collaborators.logger->error(QStringLiteral("Not converting %1 of %2 folders to a locker: %3")
                                      .arg(refused)
                                      .arg(paths.size())
                                      .arg(reasons.join(QStringLiteral(", ")))
                                      .toStdString());
    // With eight refusals, five paths are listed, followed by " and 3 more".
    m_collaborators.logger->debug(
        "Folders not converted: \"" + refusedPaths.join(QStringLiteral("\", \"")).toStdString() +
        "\"" +
        (refused > refusedPaths.size()
             ? " and " + std::to_string(refused - refusedPaths.size()) + " more"
             : std::string()));
    return accepted;
}

// Returns the reason for refusal, or no value if the folder may be converted. The wording goes
// straight into the log and groups the counts, so it must not contain the path.
std::optional<QString> FileOpeningService::conversionRefusal(
    const QString& path, const std::vector<QString>& mountPoints) const {
    // A relative path would otherwise be resolved against the process's current directory.
    if (!QDir::isAbsolutePath(path)) {
        return QStringLiteral("not an absolute path");
    }
    const QFileInfo folder(QDir::cleanPath(path));
    // Must precede isDir, which follows links and would accept a link to a folder. Cleaning the
    // path matters as well: a trailing slash would make the system look at the link's target.
    if (folder.isSymLink()) {
        return QStringLiteral("a symbolic link");
    }
    if (!folder.isDir()) {
        return QStringLiteral("not an existing folder");
    }
    // Resolves links in the parent folders, so another route to the home folder or into a mounted
    // locker is still recognised.
    const QString canonical = folder.canonicalFilePath();
    if (canonical == QLatin1String("/") ||
        canonical == QFileInfo(m_collaborators.homePath).canonicalFilePath()) {
        return QStringLiteral("the root or home folder");
    }
    for (const QString& mountPoint : mountPoints) {
        if (isSameOrDescendant(QUrl::fromLocalFile(mountPoint), QUrl::fromLocalFile(canonical))) {
            return QStringLiteral("a mounted locker or inside one");
        }
    }
    // Matches on both the folder's own name and its parent's extension, so an ordinary folder that
    // merely shares the name is still accepted.
    if (folder.fileName() == QLatin1String(LockerPaths::kCipherFolderName) &&
        pathExtension(QFileInfo(folder.path()).fileName()) ==
            QLatin1String(LockerPaths::kLockerExtension)) {
        return QStringLiteral("the encrypted folder of a locker");
    }
    if (!lockerName(path)) {
        return QStringLiteral("no locker name");
    }
    return std::nullopt;
}

void FileOpeningService::convertFoldersToLocker(const QList<QUrl>& folders,
                                                LockerCopyCompletion completion) {
    if (m_collaborators.userState->isUserReady()) {
        createLockerFromFolders(folders, std::move(completion));
        return;
    }
    // The user is not ready yet, so the work waits for the listener. If the service goes away
    // first, the completion is never called.
    const std::weak_ptr<FileOpeningService> weak = weak_from_this();
    m_collaborators.userState->addUserBecameReadyListener(
        [weak, folders, completion = std::move(completion)] {
            if (const auto self = weak.lock()) {
                self->createLockerFromFolders(folders, completion);
            }
        });
}

void FileOpeningService::createLockerFromFolders(const QList<QUrl>& folders,
                                                 LockerCopyCompletion completion) {
    const std::optional<QUrl> locker =
        folders.isEmpty() ? std::nullopt : newLockerURL(folders.first().toLocalFile());
    // Covers both an empty folder list and a first folder that yields no name; the completion is
    // told at once and nothing is mounted.
    if (!locker) {
        completion({}, std::nullopt);
        return;
    }
    const LockerType type = lockerType(*locker);
    // Stored before the mount is requested because the mount's callback starts the copier through
    // this member. The files can only be copied once the locker is mounted.
    m_lockerFilesCopier =
        m_collaborators.lockers->makeConversionCopier(*locker, folders, std::move(completion));
    const std::weak_ptr<FileOpeningService> weak = weak_from_this();
    m_collaborators.lockers->mountLockerAndMarkItAsPresented(
        *locker, type, kMountRetryCount, [weak] {
            const auto self = weak.lock();
            if (self && self->m_lockerFilesCopier) {
                self->m_lockerFilesCopier->start();
            }
        });
}

void FileOpeningService::openLockerPackages(const QStringList& urls) {
    for (const QString& path : lockerPackagePaths(urls)) {
        const QUrl locker = QUrl::fromLocalFile(path);
        // Nothing is to be copied into an opened package, so no callback is passed.
        m_collaborators.lockers->mountLockerAndMarkItAsPresented(locker, lockerType(locker),
                                                                 kMountRetryCount, {});
    }
}

std::vector<QString> FileOpeningService::mountedLockerPoints() {
    std::vector<QString> points;
    for (const std::string& point : mountwatch::lockerMountPoints()) {
        // The mount table holds raw bytes; decodeName applies Qt's file name decoding, so the
        // points can be compared with paths held as QString.
        points.push_back(QFile::decodeName(point.c_str()));
    }
    return points;
}

}  // namespace cofferix
