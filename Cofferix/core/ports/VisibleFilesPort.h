#pragma once

#include <QString>
#include <QStringList>

namespace cofferix {

// Which entries of a folder a user would see, owned by the file browser actions.
class VisibleFilesPort {
public:
    virtual ~VisibleFilesPort() = default;
    // The paths, in order, whose names count as visible.
    virtual QStringList filterVisibleFileUrls(const QStringList& paths) const = 0;
};

// The names the sync and the desktop keep to themselves are hidden: ".DS_Store", ".cxsync",
// names starting "._sync" and dot-names whose extension holds "cx~sync". Every other name,
// also any other dot-name, is visible.
class SyncHiddenNamesFilter final : public VisibleFilesPort {
public:
    QStringList filterVisibleFileUrls(const QStringList& paths) const override;
    static bool isVisibleName(const QString& name);
};

}  // namespace cofferix
