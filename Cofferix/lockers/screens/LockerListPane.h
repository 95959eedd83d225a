#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QListView;
class QPushButton;

namespace cofferix {

class LockerListModel;
class UserLockersHandler;

// The left area of the main window's split view: the user's lockers in list order (the
// presented one in bold, removed-access ones greyed), a click presents one; a mounted row's menu
// opens its folder in the file manager; "New Locker…" opens the create-locker panel; "Lock" locks
// the application.
class LockerListPane final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        // The main view model's lock.
        std::function<void()> lock;
        // Shows the mounted locker's folder in the file manager.
        std::function<void(const QString& mountPoint)> openInFileManager;
        // Opens the create-locker panel; without it the pane offers none.
        std::function<void()> newLocker;
    };

    LockerListPane(std::shared_ptr<UserLockersHandler> handler, Actions actions,
                   QWidget* parent = nullptr);
    ~LockerListPane() override;

    LockerListModel& model() const { return *m_model; }
    QListView& list() const { return *m_list; }
    // The mounted row's menu action, as the context menu runs it.
    void openInFileManager(int row) const;

private:
    void showRowMenu(const QPoint& at);

    Actions m_actions;
    LockerListModel* m_model;
    QListView* m_list;
    QPushButton* m_newLocker;
    QPushButton* m_lock;
};

}  // namespace cofferix
