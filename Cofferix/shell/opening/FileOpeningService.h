#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/analytics/TrackableEvent.h"
#include "shell/opening/FileOpeningServiceProtocol.h"
#include "shell/opening/LockerOpeningPort.h"

namespace dispatch {
class GlobalQueue;
}
namespace vexo {
class Logger;
}

namespace cofferix {

class DialogPresenter;
class UserReadiness;

// Routes open requests: sign-in and acknowledgements go back through the completion, folder
// conversions and locker folders to the locker list. A conversion is asked of the user first
// and takes only real folders (see acceptedConversionFolders), checked off the GUI thread. A
// request beyond the bounds of OpenRequestRouting.h is refused whole with one log line. GUI
// thread.
class FileOpeningService final : public FileOpeningServiceProtocol,
                                 public std::enable_shared_from_this<FileOpeningService> {
public:
    struct Collaborators {
        // A vault token and a current user are both stored.
        std::function<bool()> signedIn;
        // The user's secret key is in the keychain.
        std::function<bool()> hasSecretKey;
        std::shared_ptr<LockerOpeningPort> lockers;
        std::shared_ptr<UserReadiness> userState;
        std::shared_ptr<DialogPresenter> dialogs;
        std::function<void(const TrackableEvent&)> track;
        // The mount points of the mounted lockers.
        std::function<std::vector<QString>()> lockerMountPoints;
        QString homePath;
        vexo::Logger* logger = nullptr;
        // Where a conversion's folders are checked: the checks touch the file system.
        dispatch::GlobalQueue* folderChecks = nullptr;
    };

    explicit FileOpeningService(Collaborators collaborators);

    void handleOpen(const QStringList& urls,
                    std::function<void(const FileOpeningResult&)> completion) override;

    // The paths a conversion may take, in order: existing folders that are no symbolic link,
    // not "/" or the home folder, not a mounted locker or inside one, not a locker's encrypted
    // folder and with a locker name. The others are dropped, counted by reason on one error line
    // (their paths, the user's data, on one debug line). Reads the mount table once. Any thread.
    QStringList acceptedConversionFolders(const QStringList& paths) const;
    // Creates the locker beside the first folder once the user is ready, then copies them all.
    void convertFoldersToLocker(const QList<QUrl>& folders, LockerCopyCompletion completion);
    void createLockerFromFolders(const QList<QUrl>& folders, LockerCopyCompletion completion);

    // The mount points of this user's mounted lockers, from the process's mount table.
    static std::vector<QString> mountedLockerPoints();

private:
    void answerSignIn(const QString& url,
                      const std::function<void(const FileOpeningResult&)>& completion);
    void convertFolders(const QString& url);
    void askToConvert(const QStringList& folders);
    void openLockerPackages(const QStringList& urls);
    std::optional<QString> conversionRefusal(const QString& path,
                                             const std::vector<QString>& mountPoints) const;

    Collaborators m_collaborators;
    // The last conversion's copier, kept until its copy ends.
    std::shared_ptr<LockerFilesCopying> m_lockerFilesCopier;
};

// The conversion question's list: at most its first ten folders, each at most 100 characters
// (the middle elided), then how many more there are; it never outgrows a screen.
QString conversionFolderList(const QStringList& folders);

// The new locker for a conversion whose first folder is `firstFolder`: beside it, named by its
// last component without the last extension (a leading full stop begins no extension), the
// forbidden characters made "_", and made unique ("name.locker", "name 1.locker", ...). None
// when the name would be empty.
std::optional<QUrl> newLockerURL(const QString& firstFolder);

}  // namespace cofferix
