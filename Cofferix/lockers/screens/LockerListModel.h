#pragma once

#include <QAbstractListModel>
#include <QString>
#include <memory>

namespace cofferix {

class Locker;
class UserLockersHandler;

// The user's lockers as rows, in list order, for the left sidebar: the folder's name without
// ".locker", cloud or local, the mount state, the presented one and the removed-access ones.
// Follows the list's changes. GUI thread; holds the list weakly.
class LockerListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        // "cloud" or "local", localised, then the mount state.
        DetailsRole,
        IsPresentedRole,
        IsAccessRemovedRole,
        IsMountedRole,
        // Where it is mounted; empty unless mounted.
        MountPointRole,
    };

    explicit LockerListModel(std::shared_ptr<UserLockersHandler> handler,
                             QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Presents the row's locker (mounting it, 3 retries); a removed-access one shows its alert.
    void activate(int row);
    // The row's locker, or none past the list.
    std::shared_ptr<Locker> lockerAt(int row) const;

private:
    void refresh();

    std::weak_ptr<UserLockersHandler> m_handler;
};

}  // namespace cofferix
