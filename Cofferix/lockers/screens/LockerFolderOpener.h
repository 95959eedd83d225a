#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "desktop/FileManager.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class LockerMountRoots;

// Shows a mounted locker, or one file in it, in the desktop's file manager: a folder is shown as
// itself (selecting it would open its hidden parent), a file selected in its folder. When the
// file manager cannot be started at all, that is logged and handed to `showFailure`. A mount
// root, a cipher folder and anything inside a cipher folder are refused (logged), also through
// symbolic links. Never waits for the file manager. GUI thread.
class LockerFolderOpener final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kAnswerTimeout =
        desktop::FileManager::kAnswerTimeout;

    LockerFolderOpener(QDBusConnection bus, std::shared_ptr<const LockerMountRoots> mountRoots,
                       std::function<void(const QString& message)> showFailure,
                       vexo::Logger& logger, QObject* parent = nullptr,
                       std::chrono::milliseconds answerTimeout = kAnswerTimeout);

    // `mountPoint` is a mounted locker's folder, shown through its link named `lockerName`
    // (namedMountLink) when one can be made. False when it is refused.
    bool showFolder(const QString& mountPoint, const QString& lockerName = {});
    // `path` is a file or folder inside a mounted locker; its folder opens with it. False when
    // it is refused.
    bool revealFile(const QString& path);

private:
    bool mayShow(const QString& path) const;

    std::shared_ptr<const LockerMountRoots> m_mountRoots;
    vexo::Logger& m_logger;
    desktop::FileManager m_files;
};

}  // namespace cofferix
