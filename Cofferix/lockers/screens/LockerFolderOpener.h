#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace vexo {
class Logger;
}

namespace cofferix {

class LockerMountRoots;

// Shows a mounted locker, or one file in it, in the desktop's file manager: the
// org.freedesktop.FileManager1 ShowFolders call for a folder (ShowItems would select it in its
// hidden parent), ShowItems for a file. With no answer within the timeout, or a failed call, the
// folder's URI goes to xdg-open, started detached; a failure to start it is logged and handed to
// `showFailure`. A mount root, a cipher folder and anything inside a cipher folder are refused
// (logged), also through symbolic links. Never waits for the file manager. GUI thread.
class LockerFolderOpener final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kAnswerTimeout = std::chrono::seconds(2);

    LockerFolderOpener(QDBusConnection bus, std::shared_ptr<const LockerMountRoots> mountRoots,
                       std::function<void(const QString& message)> showFailure,
                       vexo::Logger& logger, QObject* parent = nullptr,
                       std::chrono::milliseconds answerTimeout = kAnswerTimeout);

    // `mountPoint` is a mounted locker's folder. False when it is refused.
    bool showFolder(const QString& mountPoint);
    // `path` is a file or folder inside a mounted locker; its folder opens with it. False when
    // it is refused.
    bool revealFile(const QString& path);

private:
    bool mayShow(const QString& path) const;
    void askFileManager(const QString& method, const QString& path, const QString& folder);
    void openWithXdgOpen(const QString& folder);

    QDBusConnection m_bus;
    std::shared_ptr<const LockerMountRoots> m_mountRoots;
    std::function<void(const QString& message)> m_showFailure;
    vexo::Logger& m_logger;
    std::chrono::milliseconds m_answerTimeout;
};

}  // namespace cofferix
