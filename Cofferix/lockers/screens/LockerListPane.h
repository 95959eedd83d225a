#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QListView;
class QPushButton;

namespace cofferix {

class Locker;
class LockerListModel;
class UserLockersHandler;

// The left area of the main window's split view: the user's lockers in list order (the
// presented one in bold, removed-access ones greyed), a click presents one; a row's menu renames
// or deletes its locker, and a mounted row's also opens its folder in the file manager; "New
// Locker…" opens the create-locker panel; "Lock" locks the application.
class LockerListPane final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        // The main view model's lock.
        std::function<void()> lock;
        // Shows the mounted locker's folder in the file manager, under the locker's name.
        std::function<void(const QString& mountPoint, const QString& lockerName)>
            openInFileManager;
        // Opens the create-locker panel; without it the pane offers none.
        std::function<void()> newLocker;
        // Open the rename dialog and the deletion panel of a locker; without them the row menu
        // offers neither.
        std::function<void(const std::shared_ptr<Locker>&)> rename;
        std::function<void(const std::shared_ptr<Locker>&)> remove;
    };

    LockerListPane(std::shared_ptr<UserLockersHandler> handler, Actions actions,
                   QWidget* parent = nullptr);
    ~LockerListPane() override;

    LockerListModel& model() const { return *m_model; }
    QListView& list() const { return *m_list; }
    // The row menu's actions, as the context menu runs them.
    void openInFileManager(int row) const;
    void rename(int row) const;
    void remove(int row) const;
    // The titles of the row's menu entries, in their order.
    QStringList rowMenuEntries(int row) const;

private:
    void showRowMenu(const QPoint& at);

    Actions m_actions;
    LockerListModel* m_model;
    QListView* m_list;
    QPushButton* m_newLocker;
    QPushButton* m_lock;
};

}  // namespace cofferix
