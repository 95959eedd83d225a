#pragma once

#include <QWidget>
#include <memory>

#include "plans/PurchaseCollaborators.h"

namespace uikit {
class LockerButton;
struct LockerButtonDTO;
class LockerLabel;
class TableView;
}  // namespace uikit

namespace cofferix {

class PurchaseScreenDataSource;
class SubscriptionInfoUpdater;

// The purchase screen: a title, the three benefits and the two buttons on the dark gradient.
// Both buttons go through the subscription info updater, which closes the screen's window once
// a check has completed. GUI thread.
class PurchaseScreenViewController final : public QWidget {
    Q_OBJECT
public:
    explicit PurchaseScreenViewController(PurchaseCollaborators collaborators,
                                          QWidget* parent = nullptr);
    ~PurchaseScreenViewController() override;

    // The screen's name in log lines and breadcrumbs, as the logs have always spelt it.
    static inline const QString purchase = QStringLiteral("Purschase");

    void purchaseAction();
    void alreadyPurchaseAction();

    uikit::LockerLabel* titleLabel() const { return m_titleLabel; }
    uikit::TableView* tableView() const { return m_tableView; }
    uikit::LockerButton* upgradeButton() const { return m_upgradeButton; }
    uikit::LockerButton* alreadyPurchased() const { return m_alreadyPurchased; }
    PurchaseScreenDataSource* dataSource() const { return m_dataSource; }
    // Made on first use, kept for the screen's lifetime.
    SubscriptionInfoUpdater& subscriptionInfoUpdater();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void leaveClickBreadcrumb(const uikit::LockerButton& button) const;
    vexo::Logger& logger() const;

    const PurchaseCollaborators m_collaborators;
    uikit::LockerLabel* m_titleLabel;
    uikit::TableView* m_tableView;
    uikit::LockerButton* m_upgradeButton;
    uikit::LockerButton* m_alreadyPurchased;
    PurchaseScreenDataSource* m_dataSource;  // the table's child
    std::unique_ptr<SubscriptionInfoUpdater> m_subscriptionInfoUpdater;
};

// The two buttons' styles.
uikit::LockerButtonDTO purchaseUpgradeButtonStyle();
uikit::LockerButtonDTO purchaseAlreadyPurchasedButtonStyle();

}  // namespace cofferix
