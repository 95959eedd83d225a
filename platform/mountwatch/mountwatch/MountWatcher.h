#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "mountwatch/MountInfo.h"

class QSocketNotifier;

namespace mountwatch {

// Watches a mountinfo table (by default this process's own) and tells of every mount that comes
// and goes, diffed by mount id, device and point. The kernel marks the open table with an
// exceptional condition on every change of the mount namespace, so nothing polls. Lives on the
// thread that made it (the main thread in the application) and emits there; never opens a mounted
// path.
class MountWatcher : public QObject {
    Q_OBJECT
public:
    explicit MountWatcher(QObject* parent = nullptr);
    // `tablePath` is a mountinfo file; tests may give another process's table.
    explicit MountWatcher(const std::string& tablePath, QObject* parent = nullptr);
    ~MountWatcher() override;

    // The table as last read.
    const std::vector<MountEntry>& entries() const { return m_entries; }
    // Whether the table as last read lists `mountPoint` (exact bytes), of `fileSystemType` when
    // that is not empty.
    bool lists(const std::string& mountPoint, const std::string& fileSystemType = {}) const;
    // Reads the table now and emits what changed since the last read.
    void refresh();

signals:
    // Paths and types are the table's bytes as UTF-8.
    void volumeMounted(const QString& path, const QString& fsType);
    void volumeUnmounted(const QString& path);

private:
    std::string readTable() const;

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<MountEntry> m_entries;
};

}  // namespace mountwatch
