#pragma once

#include <QByteArray>
#include <QObject>
#include <memory>
#include <unordered_map>
#include <vector>

namespace fswatch {

class InotifyHandle;
struct InotifyEvent;

// Watches every folder below `root` (the root too), adding folders as they appear; folders named
// ".cxsync" and their contents are never watched. Paths are raw bytes, so names that are not
// UTF-8 or that hold newlines pass unchanged. A lost event queue is told as one change of the
// root. At the kernel's watch limit only the root stays watched. Lives on the thread that made
// it and emits there; symbolic links are never followed.
class TreeWatch : public QObject {
    Q_OBJECT
public:
    // `maxFolders`: a limit of the watch's own below the kernel's (0: the kernel's alone).
    explicit TreeWatch(QByteArray root, QObject* parent = nullptr, std::size_t maxFolders = 0);
    ~TreeWatch() override;

    const QByteArray& root() const { return m_root; }
    // Whether the root itself is watched (it exists and inotify could be used).
    bool isWatching() const;
    // The folders watched now, in no order.
    std::vector<QByteArray> watchedFolders() const;
    bool isRootOnly() const { return m_rootOnly; }
    // Delivers the events queued so far without waiting for the event loop.
    void drain();

signals:
    // An entry below the root changed: made, written, removed, moved or its attributes set.
    void changed(const QByteArray& path);
    // The watch limit was reached; the watch is the root alone from then on. Told once, and only
    // when it happens after the constructor (isRootOnly() tells of that one).
    void watchLimitReached();

private:
    void handle(const InotifyEvent& event);
    // Watches `folder` and every folder below it; false once the watch limit is met.
    bool watchTree(const QByteArray& folder);
    bool addFolder(const QByteArray& folder);
    void fallBackToRoot();
    void forgetTree(const QByteArray& folder);

    QByteArray m_root;
    std::size_t m_maxFolders = 0;
    std::unique_ptr<InotifyHandle> m_inotify;
    std::unordered_map<int, QByteArray> m_folders;
    int m_rootWd = -1;
    bool m_rootOnly = false;
};

// Whether `name` is the sync engine's own folder, which no watch enters.
bool isSyncFolderName(const QByteArray& name);

}  // namespace fswatch
