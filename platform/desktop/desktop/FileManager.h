#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

namespace desktop {

// The desktop's file manager, over org.freedesktop.FileManager1: ShowFolders opens a folder,
// ShowItems opens the folder around an item with the item selected. With no session bus, a
// failed call or no answer within the timeout, the folder's URI goes to xdg-open, started
// detached. Never waits for the file manager. GUI thread.
class FileManager final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kAnswerTimeout = std::chrono::seconds(2);

    struct Hooks {
        // Why the file manager was passed over, for the caller's log.
        std::function<void(const QString& why)> note;
        // xdg-open could not be started for `folder`.
        std::function<void(const QString& folder)> openFailed;
    };

    explicit FileManager(QDBusConnection bus, Hooks hooks = {}, QObject* parent = nullptr,
                         std::chrono::milliseconds answerTimeout = kAnswerTimeout);

    void showFolder(const QString& folder);
    void showItem(const QString& path);

    // The file: URI of a local path, every byte outside the unreserved set percent-encoded.
    static QString fileURI(const QString& path);

private:
    void ask(const QString& method, const QString& path, const QString& folder);
    void openWithXdgOpen(const QString& folder);

    QDBusConnection m_bus;
    Hooks m_hooks;
    std::chrono::milliseconds m_answerTimeout;
};

}  // namespace desktop
