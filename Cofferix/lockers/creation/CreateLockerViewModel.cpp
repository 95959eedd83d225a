#include "lockers/creation/CreateLockerViewModel.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>

#include "VexoLogger/Logger.h"
#include "cloudsync/disk/CloudDirectoryProvider.h"
#include "common/files/FileLocation.h"
#include "core/ports/CloudLockersListReconcilerPort.h"
#include "lockers/list/UserLockersHandler.h"
#include "lockers/records/LockerFolderRules.h"
#include "lockers/runtime/Locker.h"
#include "rx/Disposable.h"

namespace cofferix {

namespace {

const QString kLockerExtension = QStringLiteral(".locker");
// The longest file name the file systems take, in bytes.
constexpr qsizetype kMaximumNameBytes = 255;

EventCategory categoryOf(LockerType type) {
    return type == LockerType::cloud ? EventCategory::cloudFileManagement
                                     : EventCategory::fileManagement;
}

const char* typeName(LockerType type) {
    return type == LockerType::cloud ? "cloud" : "local";
}

// The path with its links resolved as far as it exists, so a link cannot hide a locker.
QString resolvedPath(const QString& path) {
    QFileInfo info(QDir::cleanPath(path));
    QStringList missing;
    while (!info.exists() && !info.isSymLink() && info.absoluteFilePath() != QStringLiteral("/")) {
        missing.prepend(info.fileName());
        info = QFileInfo(info.absolutePath());
    }
    QString base = info.canonicalFilePath();
    if (base.isEmpty()) {
        base = info.absoluteFilePath();
    }
    for (const QString& component : missing) {
        base = QDir::cleanPath(base + QLatin1Char('/') + component);
    }
    return base;
}

bool isAtOrBelow(const QString& container, const QString& candidate) {
    const QString outer = resolvedPath(container);
    if (candidate == outer) {
        return true;
    }
    const QString prefix = outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/');
    return candidate.startsWith(prefix);
}

}  // namespace

CreateLockerViewModel::CreateLockerViewModel(LockerCreationSource source, LockerType initialType,
                                             Collaborators collaborators, QObject* parent)
    : QObject(parent),
      m_source(source),
      m_selectedLockerType(initialType),
      m_collaborators(std::move(collaborators)),
      m_localLockerDirectoryUrl(defaultLockerDirectoryUrl()) {
    if (!m_collaborators.newUuid) {
        m_collaborators.newUuid = [] {
            return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        };
    }
    log("Create Locker panel appeared", "viewDidLoad()");
}

CreateLockerViewModel::~CreateLockerViewModel() = default;

QUrl CreateLockerViewModel::defaultLockerDirectoryUrl() const {
    return QUrl::fromLocalFile(m_collaborators.home + QStringLiteral("/Cofferix"));
}

QString CreateLockerViewModel::subtitleKey() const {
    return m_selectedLockerType == LockerType::cloud
               ? QStringLiteral("panel_create_new_cloud_locker_subtitle")
               : QStringLiteral("panel_create_new_local_locker_subtitle");
}

QString CreateLockerViewModel::previewImage() const {
    return m_selectedLockerType == LockerType::cloud ? QStringLiteral("preview_cloud")
                                                     : QStringLiteral("preview_local");
}

void CreateLockerViewModel::selectType(LockerType type) {
    log(type == LockerType::cloud ? "Cloud option selected" : "Local option selected",
        type == LockerType::cloud ? "cloudButtonPressed(_:)" : "localButtonPressed(_:)");
    m_selectedLockerType = type;
    emit typeChanged();
}

std::vector<CreateLockerViewModel::LocationEntry> CreateLockerViewModel::locationMenu() const {
    using Kind = LocationEntry::Kind;
    std::vector<LocationEntry> entries;
    entries.push_back(
        {Kind::folder, m_localLockerDirectoryUrl.fileName(), m_localLockerDirectoryUrl, true});
    entries.push_back({Kind::separator, {}, std::nullopt, false});
    const QString home = QDir::cleanPath(m_collaborators.home);
    for (const auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
                                QStandardPaths::DownloadLocation}) {
        const QString folder =
            m_collaborators.standardFolder ? m_collaborators.standardFolder(location) : QString();
        // Without a user folder of its own, the kind names the home folder: left out.
        if (folder.isEmpty() || QDir::cleanPath(folder) == home || !QFileInfo(folder).isDir()) {
            continue;
        }
        const QUrl url = QUrl::fromLocalFile(QDir::cleanPath(folder));
        entries.push_back({Kind::folder, url.fileName(), url, false});
    }
    entries.push_back({Kind::separator, {}, std::nullopt, false});
    entries.push_back({Kind::otherLocation,
                       QStringLiteral("panel_create_new_locker_create_other_location"),
                       std::nullopt, false});
    return entries;
}

QString CreateLockerViewModel::saveDialogName(const QString& typedName) {
    return typedName.isEmpty() ? QStringLiteral("Cofferix") : typedName;
}

CreateLockerViewModel::Outcome CreateLockerViewModel::otherLocationChosen(const QString& path) {
    if (path.isEmpty()) {
        m_localLockerDirectoryUrl = defaultLockerDirectoryUrl();
        emit locationMenuChanged();
        return Outcome::ignored;
    }
    // The dialog's name passes the same checks as the panel's own field.
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty()) {
        return Outcome::invalidLeadingOrTrailing;
    }
    if (const Outcome checked = checkName(name); checked != Outcome::started) {
        return checked;
    }
    return performLockerCreation(QUrl::fromLocalFile(path), std::nullopt);
}

CreateLockerViewModel::Outcome CreateLockerViewModel::checkName(const QString& name) const {
    if (m_collaborators.hasForbiddenFileNameCharacters &&
        m_collaborators.hasForbiddenFileNameCharacters(name)) {
        return Outcome::invalidCharacters;
    }
    if (m_collaborators.startsOrEndsWithSpaceOrDot &&
        m_collaborators.startsOrEndsWithSpaceOrDot(name)) {
        return Outcome::invalidLeadingOrTrailing;
    }
    return Outcome::started;
}

CreateLockerViewModel::Outcome CreateLockerViewModel::createButtonAction(const QString& typed) {
    log("Create button pressed", "createButtonAction(_:)");
    const std::optional<std::int64_t> userId =
        m_collaborators.currentUserId ? m_collaborators.currentUserId() : std::nullopt;
    if (!userId) {
        return Outcome::ignored;
    }
    QString name = typed;
    if (const Outcome checked = checkName(name); checked != Outcome::started) {
        return checked;
    }
    if (m_selectedLockerType == LockerType::cloud && !m_collaborators.cloudDirectory) {
        return Outcome::ignored;
    }
    if (name.isEmpty()) {
        name = nextFreeFileURL(defaultLockerDirectoryUrl().toLocalFile() +
                               QStringLiteral("/Cofferix") + kLockerExtension)
                   .fileName();
    }
    setCreateEnabled(false);
    const QString uuid = m_collaborators.newUuid();
    QString parent;
    if (m_selectedLockerType == LockerType::local) {
        parent = m_localLockerDirectoryUrl.toLocalFile();
    } else {
        const QUrl cloud =
            m_collaborators.cloudDirectory
                ? m_collaborators.cloudDirectory->makeLockerDirectory(QString::number(*userId))
                : QUrl();
        parent = cloud.toLocalFile() + QLatin1Char('/') + uuid;
    }
    const Outcome outcome =
        performLockerCreation(QUrl::fromLocalFile(parent + QLatin1Char('/') + name), uuid);
    if (outcome != Outcome::started) {
        // Refused before anything was made: the name can be corrected.
        setCreateEnabled(true);
    }
    return outcome;
}

CreateLockerViewModel::Outcome CreateLockerViewModel::performLockerCreation(
    const QUrl& url, const std::optional<QString>& lockerUUID) {
    QString path = QDir::cleanPath(url.toLocalFile());
    if (!path.endsWith(kLockerExtension)) {
        path += kLockerExtension;
    }
    QUrl target = QUrl::fromLocalFile(path);
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        target = nextFreeFileURL(path);
    }
    // Checked before anything is made, rather than failing inside the core afterwards.
    if (target.fileName().toUtf8().size() > kMaximumNameBytes) {
        return Outcome::tooLong;
    }
    if (isNested(target)) {
        // The folder names the locker: debug only.
        log("Refused to create a locker inside another locker",
            "performLockerCreation(at:lockerUUID:)");
        logDebug("The folder refused: " + target.toLocalFile().toStdString(),
                 "performLockerCreation(at:lockerUUID:)");
        return Outcome::nested;
    }
    logMessage(lockerUUID);
    if (m_collaborators.track) {
        m_collaborators.track(TrackableEvent{.category = categoryOf(m_selectedLockerType),
                                             .action = EventAction::createLockerIntent,
                                             .label = rawValue(m_source),
                                             .value = 0});
    }
    if (m_collaborators.mountLockerAndMarkItAsPresented) {
        QPointer<CreateLockerViewModel> weak(this);
        m_collaborators.mountLockerAndMarkItAsPresented(target, lockerUUID, m_selectedLockerType, 3,
                                                        [weak](Locker& locker) {
                                                            if (weak) {
                                                                weak->succeeded(locker);
                                                            }
                                                        });
    }
    return Outcome::started;
}

bool CreateLockerViewModel::isNested(const QUrl& url) const {
    const QString candidate = resolvedPath(url.toLocalFile());
    if (m_collaborators.listedLockerFolders) {
        for (const QUrl& folder : m_collaborators.listedLockerFolders()) {
            if (isAtOrBelow(folder.toLocalFile(), candidate)) {
                return true;
            }
        }
    }
    if (m_collaborators.mountRoot) {
        if (const std::optional<std::string> root = m_collaborators.mountRoot()) {
            if (isAtOrBelow(QString::fromStdString(*root), candidate)) {
                return true;
            }
        }
    }
    if (m_collaborators.mountTable) {
        for (const mountwatch::MountEntry& entry : m_collaborators.mountTable()) {
            if (entry.fileSystemType == mountwatch::kLockerFileSystemType &&
                isAtOrBelow(QString::fromStdString(entry.mountPoint), candidate)) {
                return true;
            }
        }
    }
    return false;
}

void CreateLockerViewModel::logMessage(const std::optional<QString>& lockerUUID) const {
    std::string line =
        std::string("Trying to create locker, type - ") + typeName(m_selectedLockerType);
    if (lockerUUID) {
        line += ", uuid: " + lockerUUID->toStdString();
    }
    log(line, "logMessage(lockerUUID:)");
}

void CreateLockerViewModel::cancel() const {
    log("Cancel button pressed", "cancelButtonAction(_:)");
}

void CreateLockerViewModel::succeeded(Locker& locker) {
    const std::string uuid = locker.uuid().toStdString();
    if (locker.type() == LockerType::local) {
        log("New local Locker created, uuid: " + uuid, "performLockerCreation(at:lockerUUID:)");
    } else if (m_collaborators.reconciler) {
        // The reconcile outlives the panel; it only logs when it is done, and the one element
        // ends the subscription (the stream itself never completes).
        struct Held {
            rx::Disposable subscription;
            bool done = false;
        };
        auto held = std::make_shared<Held>();
        vexo::Logger* logger = m_collaborators.logger;
        held->subscription = m_collaborators.reconciler->reconcileObservable().subscribe(
            [held, logger, uuid](const rx::Unit&) {
                if (held->done) {
                    return;
                }
                held->done = true;
                if (logger) {
                    logger->info(
                        "Reconcile completed - after new locker creation, uuid: " + uuid,
                        vexo::LogCall{.function = "performLockerCreation(at:lockerUUID:)"});
                }
                held->subscription.dispose();
            });
        if (held->done) {
            held->subscription.dispose();
        }
    }
    if (m_collaborators.track) {
        m_collaborators.track(TrackableEvent{.category = categoryOf(locker.type()),
                                             .action = EventAction::createLockerSuccess,
                                             .label = rawValue(m_source),
                                             .value = 0});
    }
    emit dismissRequested();
}

void CreateLockerViewModel::setCreateEnabled(bool enabled) {
    if (m_createEnabled != enabled) {
        m_createEnabled = enabled;
        emit createEnabledChanged(enabled);
    }
}

void CreateLockerViewModel::log(const std::string& line, const char* function) const {
    if (m_collaborators.logger) {
        m_collaborators.logger->info(line, vexo::LogCall{.function = function});
    }
}

void CreateLockerViewModel::logDebug(const std::string& line, const char* function) const {
    if (m_collaborators.logger) {
        m_collaborators.logger->debug(line, vexo::LogCall{.function = function});
    }
}

void bindToList(CreateLockerViewModel::Collaborators& collaborators,
                std::weak_ptr<UserLockersHandler> list) {
    collaborators.mountLockerAndMarkItAsPresented =
        [list](const QUrl& url, const std::optional<QString>& uuid, LockerType type, int retryCount,
               CreateLockerViewModel::OnSuccess onSuccess) {
            if (const auto handler = list.lock()) {
                handler->mountLockerAndMarkItAsPresented(url, uuid, type, retryCount,
                                                         std::move(onSuccess));
            }
        };
    collaborators.listedLockerFolders = [list] {
        std::vector<QUrl> folders;
        if (const auto handler = list.lock()) {
            for (const auto& locker : handler->userLockers()) {
                folders.push_back(locker->containerURL());
            }
        }
        return folders;
    };
}

}  // namespace cofferix
