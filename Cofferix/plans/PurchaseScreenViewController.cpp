/*
 * Lays out the purchase screen and turns its two buttons into calls on one lazily made
 * SubscriptionInfoUpdater. The constructor builds the widgets, the table's rows and the
 * connections, while the title's text is set when the screen is shown. A click leaves a
 * breadcrumb, goes to the updater and is then logged. Once a check completes, the updater calls
 * back and the enclosing window is closed. Breadcrumbs and event tracking are optional and are
 * tested before use.
 */
#include "plans/PurchaseScreenViewController.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

#include "VexoLogger/Logger.h"
#include "plans/PurchaseScreenCell.h"
#include "plans/PurchaseScreenDataSource.h"
#include "plans/SubscriptionInfoUpdater.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/lists/TableView.h"
#include "uikit/screens/ScreenBackground.h"
#include "uikit/strings/Localization.h"
#include "uikit/style/LockerButtonDTO.h"
#include "uikit/style/LockerLabelDTO.h"

namespace cofferix {

namespace {

constexpr int kMargin = 40;
constexpr QSize kButtonSize{220, 32};

// The values both buttons share. Each style function adds the text colour, shadow, corner radius,
// insets and Return key handling, so a change here reaches both buttons.
uikit::LockerButtonDTO::Spec buttonSpec() {
    uikit::LockerButtonDTO::Spec spec;
    spec.buttonType = uikit::LockerButtonDTO::ButtonType::MomentaryPushIn;
    spec.fontSize = 12;
    spec.weight = uikit::FontWeight::Regular;
    spec.kernValue = 0;
    spec.maskedCorners = uikit::AllCorners;
    spec.borderWidth = 0;
    spec.borderColor = Qt::black;
    spec.maximumLineHeight = 0;
    spec.alignment = uikit::LockerButtonDTO::Alignment::Center;
    spec.lineBreakMode = uikit::LockerButtonDTO::LineBreakMode::WordWrapping;
    return spec;
}

// Callers pass the name as a fixed string, so renaming a C++ method leaves the log lines as they
// are.
vexo::LogCall call(const char* function) {
    return vexo::LogCall{.function = function};
}

}  // namespace

uikit::LockerButtonDTO purchaseUpgradeButtonStyle() {
    uikit::LockerButtonDTO::Spec spec = buttonSpec();
    spec.fontColor = Qt::white;
    spec.shouldUseShadows = true;
    spec.gradientColors = {QColor(127, 122, 238), QColor(104, 100, 197)};
    spec.cornerRadius = 6;
    spec.horizontalInset = 18;
    spec.verticalInset = 2;
    // Only this button takes the Return key; the other style sets it to false, so the two don't
    // compete for it.
    spec.handlesReturnKey = true;
    return uikit::LockerButtonDTO(spec);
}

uikit::LockerButtonDTO purchaseAlreadyPurchasedButtonStyle() {
    uikit::LockerButtonDTO::Spec spec = buttonSpec();
    spec.fontColor = QColor(153, 149, 241);
    spec.shouldUseShadows = false;
    spec.cornerRadius = 3.5;
    spec.horizontalInset = 3;
    spec.verticalInset = 3;
    spec.handlesReturnKey = false;
    return uikit::LockerButtonDTO(spec);
}

PurchaseScreenViewController::PurchaseScreenViewController(PurchaseCollaborators collaborators,
                                                           QWidget* parent)
    : QWidget(parent),
      m_collaborators(std::move(collaborators)),
      m_titleLabel(new uikit::LockerLabel(this)),
      m_tableView(new uikit::TableView(this)),
      m_upgradeButton(new uikit::LockerButton(this)),
      m_alreadyPurchased(new uikit::LockerButton(this)) {
    setObjectName(QStringLiteral("purchaseScreen"));
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_upgradeButton->setObjectName(QStringLiteral("upgradeButton"));
    m_alreadyPurchased->setObjectName(QStringLiteral("alreadyPurchased"));

    // A clear table of three fixed rows: no headers, grid, selection or scrolling.
    m_tableView->setAttribute(Qt::WA_TranslucentBackground);
    // The viewport is a widget of its own inside the table; filling its background would cover the
    // gradient painted by the screen.
    m_tableView->viewport()->setAutoFillBackground(false);
    m_tableView->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setShowGrid(false);
    m_tableView->horizontalHeader()->hide();
    m_tableView->verticalHeader()->hide();
    // The model has one column, so stretching the last section makes the cells span the table's
    // full width.
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableView->setFocusPolicy(Qt::NoFocus);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_dataSource = new PurchaseScreenDataSource(m_tableView);
    // Exactly the rows' height, 3 * 64 = 192, so nothing is cut off although the scroll bars are
    // switched off. It needs the data source, which is why that is made first.
    m_tableView->setFixedHeight(m_dataSource->rowCount() * PurchaseScreenCell::kHeight);

    m_alreadyPurchased->configure(
        uikit::localizedString(QStringLiteral("already_purchased_button")),
        purchaseAlreadyPurchasedButtonStyle());
    m_upgradeButton->configure(uikit::localizedString(QStringLiteral("upgrade_button")),
                               purchaseUpgradeButtonStyle());
    m_upgradeButton->setFixedSize(kButtonSize);
    // Only a minimum, so a longer translated title can widen this button, unlike the upgrade
    // button with its fixed size.
    m_alreadyPurchased->setMinimumWidth(kButtonSize.width());
    m_titleLabel->setAlignment(Qt::AlignHCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin - 8);
    layout->setSpacing(0);
    layout->addWidget(m_titleLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(28);
    layout->addWidget(m_tableView);
    layout->addSpacing(28);
    // Takes up extra height, which keeps the buttons at the bottom when the window grows.
    layout->addStretch();
    layout->addWidget(m_upgradeButton, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    layout->addWidget(m_alreadyPurchased, 0, Qt::AlignHCenter);
    // At 420 high, the margins of 40 and 32 leave 348. The table, the upgrade button and the fixed
    // gaps use 28 + 192 + 28 + 32 + 10 = 290, so 58 remain for the title and the second button.
    setMinimumSize(520, 420);

    connect(m_upgradeButton, &QPushButton::clicked, this, [this] { purchaseAction(); });
    connect(m_alreadyPurchased, &QPushButton::clicked, this, [this] { alreadyPurchaseAction(); });
}

// Defined here, where SubscriptionInfoUpdater is a complete type, as the unique_ptr needs in order
// to delete it.
PurchaseScreenViewController::~PurchaseScreenViewController() = default;

// Both buttons share this one updater, so a press on the second button also ends the wait for
// activation that the first one started. It begins with Source::other, under which a completed
// check shows an alert; opening the upgrade page switches that.
SubscriptionInfoUpdater& PurchaseScreenViewController::subscriptionInfoUpdater() {
    if (!m_subscriptionInfoUpdater) {
        QPointer<PurchaseScreenViewController> weakSelf(this);
        m_subscriptionInfoUpdater = std::make_unique<SubscriptionInfoUpdater>(
            m_collaborators.updater, SubscriptionInfoUpdater::Source::other, [weakSelf] {
                // The updater runs a copy of this callback, so the screen is checked rather than
                // assumed alive. A screen without a parent is its own window() and is left open;
                // inside another window, that window is closed.
                if (weakSelf && weakSelf->window() != weakSelf.data()) {
                    weakSelf->window()->close();
                }
            });
    }
    return *m_subscriptionInfoUpdater;
}

// Returns without waiting for a purchase: the updater fetches the subscription at the next
// activation.
void PurchaseScreenViewController::purchaseAction() {
    leaveClickBreadcrumb(*m_upgradeButton);
    subscriptionInfoUpdater().openUpgradePage();
    logger().info("Upgrade button pressed", call("purchaseAction(_:)"));
}

// Fetches at once, for a user who says the payment is already made; the answer arrives later in
// the updater's callback.
void PurchaseScreenViewController::alreadyPurchaseAction() {
    leaveClickBreadcrumb(*m_alreadyPurchased);
    subscriptionInfoUpdater().updateSubscriptionExpirationInfo();
    logger().info("Already purchase button pressed", call("alreadyPurchaseAction(_:)"));
}

// Reports the button's visible text, so the breadcrumb carries the localized title.
void PurchaseScreenViewController::leaveClickBreadcrumb(const uikit::LockerButton& button) const {
    if (m_collaborators.leaveClickBreadcrumb) {
        m_collaborators.leaveClickBreadcrumb(button.text(), purchase);
    }
}

vexo::Logger& PurchaseScreenViewController::logger() const {
    return m_collaborators.logger ? *m_collaborators.logger : vexo::appLogger();
}

void PurchaseScreenViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window, and don't count as an appearance. Closing the window and presenting it again does,
    // so the event and the log line below are then sent once more.
    if (event->spontaneous()) {
        return;
    }
    // Set at each appearance; until the first one the label has no text.
    m_titleLabel->configure(uikit::localizedString(QStringLiteral("purchase_title")),
                            uikit::LockerLabelDTO::bold24White());
    if (m_collaborators.updater.track) {
        m_collaborators.updater.track(TrackableEvent{
            EventCategory::userOnboarding, EventAction::upgradeToFullVersionScreen, {}, 0});
    }
    logger().info((purchase + QStringLiteral(" screen appeared")).toStdString(),
                  call("viewDidAppear()"));
}

// Paints over the whole rect, not just the exposed region, so the background is always laid out
// for the full screen; the clear table lets it show through.
void PurchaseScreenViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    uikit::paintScreenBackground(painter, rect());
}

}  // namespace cofferix
