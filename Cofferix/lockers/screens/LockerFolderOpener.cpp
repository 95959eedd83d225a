/*
 * Decides whether a path may be shown in the file manager and, if so, passes it to m_files. Both
 * public methods clean the path, ask mayShow() and return false after logging when it refuses.
 * True means only that the request was passed on; a file manager that can't be started is reported
 * separately through the failure function.
 */
#include "lockers/screens/LockerFolderOpener.h"

#include <QDir>
#include <QFileInfo>

#include "VexoLogger/Logger.h"
#include "lockers/records/LockerPaths.h"
#include "lockers/screens/NamedMountLink.h"
#include "shell/housekeeping/LockerMountRoots.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

namespace {

// An empty path stays empty, which mayShow() refuses. Links aren't resolved here; formsOf() does
// that.
QString absoluteClean(const QString& path) {
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// A path as given and, when it exists, with its links resolved.
QStringList formsOf(const QString& path) {
    QStringList forms{path};
    const QString resolved = QFileInfo(path).canonicalFilePath();
    if (!resolved.isEmpty() && resolved != path) {
        forms << resolved;
    }
    return forms;
}

// The "encrypted" folder right inside a ".locker" folder, or anything below it.
bool inCipherFolder(const QString& path) {
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString lockerSuffix = QLatin1Char('.') + QLatin1String(LockerPaths::kLockerExtension);
    // Starts at 1 because each part is tested with the one before it: /x/a.locker/encrypted/d
    // matches at index 2, while /x/encrypted doesn't match.
    for (int index = 1; index < parts.size(); ++index) {
        if (parts[index] == QLatin1String(LockerPaths::kCipherFolderName) &&
            parts[index - 1].endsWith(lockerSuffix)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// m_logger is declared before m_files and so is already bound when the callbacks given to m_files
// use it. An empty showFailure leaves only the log line.
LockerFolderOpener::LockerFolderOpener(QDBusConnection bus,
                                       std::shared_ptr<const LockerMountRoots> mountRoots,
                                       std::function<void(const QString& message)> showFailure,
                                       vexo::Logger& logger, QObject* parent,
                                       std::chrono::milliseconds answerTimeout)
    : QObject(parent),
      m_mountRoots(std::move(mountRoots)),
      m_logger(logger),
      m_files(
          std::move(bus),
          {[this](const QString& why) { m_logger.info(why.toStdString()); },
           [this, showFailure = std::move(showFailure)](const QString& folder) {
               m_logger.debug("Could not start xdg-open for " +
                              desktop::FileManager::fileURI(folder).toStdString());
               if (showFailure) {
                   showFailure(uikit::formatLocalized(
                       uikit::localizedString(QStringLiteral("file_manager_open_failed_message")),
                       {QDir::toNativeSeparators(folder)}));
               }
           }},
          nullptr, answerTimeout) {}

bool LockerFolderOpener::showFolder(const QString& mountPoint, const QString& lockerName) {
    const QString folder = absoluteClean(mountPoint);
    if (!mayShow(folder)) {
        m_logger.debug("Refused to show the folder " + mountPoint.toStdString());
        return false;
    }
    // The link is asked for only after the mount point itself has passed the check; without a name
    // or a link, the folder's own path is shown.
    const QString named = lockerName.isEmpty() ? QString() : namedMountLink(folder, lockerName);
    m_files.showFolder(named.isEmpty() ? folder : named);
    return true;
}

bool LockerFolderOpener::revealFile(const QString& path) {
    const QString file = absoluteClean(path);
    const QString folder = file.isEmpty() ? QString() : QFileInfo(file).path();
    // Selecting a mount point would open the mount root around it.
    if (!mayShow(file) || !mayShow(folder)) {
        m_logger.debug("Refused to reveal " + path.toStdString());
        return false;
    }
    m_files.showItem(file);
    return true;
}

// Compares each form of the path with each form of the current roots, so links are followed on
// both sides where the paths exist. Only an exact match with a root refuses, which lets the mount
// points below it through, whereas a cipher folder refuses everything under it as well.
bool LockerFolderOpener::mayShow(const QString& path) const {
    if (path.isEmpty()) {
        return false;
    }
    QStringList roots;
    // Without a mount roots object, only the cipher folder test applies.
    if (m_mountRoots) {
        for (const std::string& root : m_mountRoots->lockerMountRoots()) {
            roots << formsOf(absoluteClean(QString::fromStdString(root)));
        }
    }
    for (const QString& form : formsOf(path)) {
        if (roots.contains(form) || inCipherFolder(form)) {
            return false;
        }
    }
    return true;
}

}  // namespace cofferix
