/*
 * Builds the contents of two call-to-action screens, each as a main list of items and an optional
 * second list. The items come from CallToActionViewItem's makers and are named here afterwards;
 * their buttons call back into the view model through a guard against its destruction. On both
 * screens one button opens a web page and the other asks the weakly held delegate to log out.
 */
#include "organizations/screens/BusinessScreens.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>

#include "organizations/screens/OrganizationImages.h"
#include "organizations/screens/WebPages.h"
#include "uikit/strings/Localization.h"

namespace cofferix {
namespace {

// A 60 × 60 picture of the area, named for tests.
uikit::CallToActionViewItem businessImageItem(const QString& name) {
    // Made without a parent; the returned item carries the label to whoever builds the screen.
    auto* view = new QLabel;
    view->setObjectName(name);
    view->setAccessibleName(name);
    view->setFixedSize(60, 60);
    view->setPixmap(organizationImage(name, QSize(60, 60), view->devicePixelRatioF()));
    return {{view}, {}};
}

// Names the item's view, or the buttons of its row in order, for tests and assistive tools.
void nameViews(const uikit::CallToActionViewItem& item, const QStringList& names) {
    // A view that contains buttons is replaced by those buttons, so for a row of two the first
    // name goes to the first button and the second to the next. A view without buttons inside,
    // such as a label, takes the name itself.
    QList<QWidget*> views;
    for (QWidget* view : item.views) {
        const auto buttons = view->findChildren<QAbstractButton*>();
        if (buttons.isEmpty()) {
            views.append(view);
        }
        for (QAbstractButton* button : buttons) {
            views.append(button);
        }
    }
    // Stops at the shorter list: surplus views keep the names they have, and surplus names are
    // ignored.
    for (int i = 0; i < views.size() && i < names.size(); ++i) {
        views[i]->setObjectName(names[i]);
        views[i]->setAccessibleName(names[i]);
    }
}

// An action that does nothing once `owner` is gone.
std::function<void()> whileAlive(const QObject* owner, std::function<void()> action) {
    // QPointer takes a non-const object, while items() is const and so passes a const this; the
    // cast serves only to watch the object's lifetime. The check runs at each click, not when the
    // action is made.
    return [alive = QPointer<QObject>(const_cast<QObject*>(owner)), action = std::move(action)] {
        if (alive) {
            action();
        }
    };
}

}  // namespace

B2BAlertScreenViewModel::Items B2BAlertScreenViewModel::items() const {
    // Registers the strings and images first, since every localizedString call and the picture
    // below depend on them.
    loadOrganizationScreenResources();
    using Item = uikit::CallToActionViewItem;
    auto title = Item::makeCenteredTitleLabel(uikit::localizedString("b2b_alert_title"), 12);
    nameViews(title, {QStringLiteral("b2bAlertTitle")});
    auto primary = Item::makeButtonsRow(
        {{uikit::localizedString("b2b_alert_button_title"), uikit::LockerButtonDTO::primary(), 26,
          whileAlive(this, [this] { primaryButtonAction(); })}},
        200);
    nameViews(primary, {QStringLiteral("b2bAlertConsoleButton")});
    auto email = Item::makeCenteredBodyLabel(QString::fromStdString(m_user.email));
    nameViews(email, {QStringLiteral("b2bAlertEmail")});
    auto logOut = Item::makeButtonsRow(
        {{uikit::localizedString("log_out_item"), uikit::LockerButtonDTO::secondary(), 20,
          whileAlive(this, [this] { logOutButtonAction(); })}},
        120);
    nameViews(logOut, {QStringLiteral("b2bAlertLogOutButton")});
    // The picture, title, subtitle and console button form the main list; the user's email and the
    // log-out button go into the second.
    return {{businessImageItem(QStringLiteral("b2bUserAlert")), title,
             Item::makeCenteredBodyLabel(uikit::localizedString("b2b_alert_subtitle")), primary},
            QList<Item>{email, logOut}};
}

void B2BAlertScreenViewModel::primaryButtonAction() const {
    openOrganizationPage(adminConsoleAddress());
}

void B2BAlertScreenViewModel::logOutButtonAction() const {
    // Once the delegate is gone a click does nothing.
    if (auto* target = delegate.get()) {
        target->logOut();
    }
}

OrganizationOwnerSignupViewModel::Items OrganizationOwnerSignupViewModel::items() const {
    loadOrganizationScreenResources();
    using Item = uikit::CallToActionViewItem;
    auto title =
        Item::makeCenteredTitleLabel(uikit::localizedString("org_admin_signup_screen_title"), 12);
    nameViews(title, {QStringLiteral("ownerScreenTitle")});
    auto buttons = Item::makeButtonsRow(
        {{uikit::localizedString("org_admin_signup_screen_button_quit_app"),
          uikit::LockerButtonDTO::secondary(), 26,
          whileAlive(this, [this] { secondaryButtonAction(); })},
         {uikit::localizedString("org_admin_signup_screen_button_continue_on_web"),
          uikit::LockerButtonDTO::primary(), 26,
          whileAlive(this, [this] { primaryButtonAction(); })}},
        138);
    // Names are matched by position, so they must keep the order of the buttons above: secondary
    // first, then primary. Swapping the buttons alone would swap their names.
    nameViews(buttons, {QStringLiteral("ownerScreenLogOutButton"),
                        QStringLiteral("ownerScreenContinueButton")});
    // This screen has no second list; log out sits in the main button row instead.
    return {
        {businessImageItem(QStringLiteral("org_invite_logo")), title,
         Item::makeCenteredBodyLabel(uikit::localizedString("org_admin_signup_screen_subtitle")),
         buttons},
        std::nullopt};
}

void OrganizationOwnerSignupViewModel::primaryButtonAction() const {
    openOrganizationPage(adminPageAddress());
}

// The button's string key speaks of quitting, but the action is a log out through the delegate.
void OrganizationOwnerSignupViewModel::secondaryButtonAction() const {
    if (auto* target = delegate.get()) {
        target->logOut();
    }
}

}  // namespace cofferix
