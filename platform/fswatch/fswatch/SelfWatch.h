#pragma once

#include <QByteArray>
#include <QObject>
#include <memory>
#include <vector>

namespace fswatch {

class InotifyHandle;
struct InotifyEvent;

// Watches one folder itself: a move or rename tells its new path (found through a descriptor of
// the folder, so it holds for any name), a removal or a move into a Trash folder tells deletion.
// Moves of a parent folder are not seen (inotify does not report them). Lives on the thread that
// made it and emits there.
class SelfWatch : public QObject {
    Q_OBJECT
public:
    // `trashFolders`: the folders whose contents count as trashed; none: the user's Trash
    // ("$XDG_DATA_HOME/Trash", by default "~/.local/share/Trash"). A ".Trash-<uid>" folder of
    // any volume always counts.
    explicit SelfWatch(QByteArray folder, std::vector<QByteArray> trashFolders = {},
                       QObject* parent = nullptr);
    ~SelfWatch() override;

    bool isWatching() const { return m_wd >= 0; }
    // The folder's path as last known.
    const QByteArray& path() const { return m_path; }
    void drain();

    // Whether `path` lies in a Trash folder: one of `trashFolders` or a ".Trash-<uid>" folder.
    static bool isInTrash(const QByteArray& path, const std::vector<QByteArray>& trashFolders);
    static std::vector<QByteArray> userTrashFolders();

signals:
    void moved(const QByteArray& newPath);
    void deleted();

private:
    void handle(const InotifyEvent& event);
    void end();
    // The descriptor keeps the folder's inode, so its removal is seen in its parent.
    void watchParent();

    QByteArray m_path;
    std::vector<QByteArray> m_trashFolders;
    std::unique_ptr<InotifyHandle> m_inotify;
    int m_wd = -1;
    int m_parentWd = -1;
    int m_pathFd = -1;
};

}  // namespace fswatch
