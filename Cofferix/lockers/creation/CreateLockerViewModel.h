#pragma once

#include <QObject>
#include <QStandardPaths>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/analytics/EventLabels.h"
#include "common/analytics/TrackableEvent.h"
#include "lockers/records/LockerType.h"
#include "mountwatch/MountInfo.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class CloudDirectoryProvider;
class CloudLockersListReconcilerPort;
class Locker;
class UserLockersHandler;

// The create-locker panel's state and steps, without widgets: the type, the parent folder of a
// local locker and its menu, the name checks, the new locker's folder and identifier, and the
// hand-over to the locker list. Main thread.
class CreateLockerViewModel final : public QObject {
    Q_OBJECT
public:
    using OnSuccess = std::function<void(Locker&)>;

    struct Collaborators {
        // The home folder; local lockers go to "<home>/Cofferix" unless another folder is chosen.
        QString home;
        // The signed-in user's id; none when nobody is signed in.
        std::function<std::optional<std::int64_t>()> currentUserId;
        std::shared_ptr<CloudDirectoryProvider> cloudDirectory;
        // The list's mountLockerAndMarkItAsPresented.
        std::function<void(const QUrl&, const std::optional<QString>& uuid, LockerType,
                           int retryCount, OnSuccess)>
            mountLockerAndMarkItAsPresented;
        std::shared_ptr<CloudLockersListReconcilerPort> reconciler;
        std::function<void(const TrackableEvent&)> track;
        // The two name rules of the kit.
        std::function<bool(const QString&)> hasForbiddenFileNameCharacters;
        std::function<bool(const QString&)> startsOrEndsWithSpaceOrDot;
        // The listed lockers' folders, the mount root and the mount table: where no locker may go.
        std::function<std::vector<QUrl>()> listedLockerFolders;
        std::function<std::optional<std::string>()> mountRoot;
        std::function<std::vector<mountwatch::MountEntry>()> mountTable;
        // The user's standard folder of that kind, empty when there is none.
        std::function<QString(QStandardPaths::StandardLocation)> standardFolder =
            [](QStandardPaths::StandardLocation location) {
                return QStandardPaths::writableLocation(location);
            };
        // A new locker identifier, lower case.
        std::function<QString()> newUuid;
        vexo::Logger* logger = nullptr;
    };

    // What an attempt came to; every refusal leaves the name and the panel as they were.
    enum class Outcome {
        started,
        // No signed-in user: nothing happens.
        ignored,
        invalidCharacters,
        invalidLeadingOrTrailing,
        // The folder name would be longer than a file name may be.
        tooLong,
        // The folder would lie inside a locker, a mounted locker or the mount root.
        nested,
    };

    struct LocationEntry {
        enum class Kind { folder, separator, otherLocation };
        Kind kind;
        QString title;
        std::optional<QUrl> url;
        // Whether the entry shows the folder image (the default folder only).
        bool withImage = false;
    };

    CreateLockerViewModel(LockerCreationSource source, LockerType initialType,
                          Collaborators collaborators, QObject* parent = nullptr);
    ~CreateLockerViewModel() override;

    LockerCreationSource source() const { return m_source; }
    LockerType selectedLockerType() const { return m_selectedLockerType; }
    const QUrl& localLockerDirectoryUrl() const { return m_localLockerDirectoryUrl; }
    QUrl defaultLockerDirectoryUrl() const;
    bool isCreateEnabled() const { return m_createEnabled; }

    // The subtitle key and the preview image of the selected type.
    QString subtitleKey() const;
    QString previewImage() const;
    bool showsLocation() const { return m_selectedLockerType == LockerType::local; }

    void selectType(LockerType type);
    // The default folder, a separator, Desktop, Documents and Downloads where they exist and
    // are not the home folder, a separator, another location.
    std::vector<LocationEntry> locationMenu() const;
    void locationSelected(const QUrl& folder) { m_localLockerDirectoryUrl = folder; }
    // The name the save dialog offers first.
    static QString saveDialogName(const QString& typedName);
    // The save dialog's answer: a path, or empty when it was cancelled (the default folder
    // returns and the menu is rebuilt).
    Outcome otherLocationChosen(const QString& path);

    Outcome createButtonAction(const QString& name);
    Outcome performLockerCreation(const QUrl& url, const std::optional<QString>& lockerUUID);
    void logMessage(const std::optional<QString>& lockerUUID) const;
    void cancel() const;

signals:
    void typeChanged();
    void locationMenuChanged();
    void createEnabledChanged(bool enabled);
    // The locker is mounted and presented: the panel goes.
    void dismissRequested();

private:
    Outcome checkName(const QString& name) const;
    // Whether a locker folder at `url` would lie inside a locker, a locker volume or the root.
    bool isNested(const QUrl& url) const;
    void setCreateEnabled(bool enabled);
    void succeeded(Locker& locker);
    void log(const std::string& line, const char* function) const;
    void logDebug(const std::string& line, const char* function) const;

    LockerCreationSource m_source;
    LockerType m_selectedLockerType;
    Collaborators m_collaborators;
    QUrl m_localLockerDirectoryUrl;
    bool m_createEnabled = true;
};

// Points the panel at the locker list, held weakly: its mountLockerAndMarkItAsPresented and its
// lockers' folders.
void bindToList(CreateLockerViewModel::Collaborators& collaborators,
                std::weak_ptr<UserLockersHandler> list);

}  // namespace cofferix
