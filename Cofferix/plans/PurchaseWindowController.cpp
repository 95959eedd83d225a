/*
 * Keeps one top-level window with the purchase screen inside and brings it forward on request.
 * Construction creates both and registers the window with ApplicationActivation, so showing it
 * again can also trigger a subscription check that is waiting for the user's return.
 */
#include "plans/PurchaseWindowController.h"

#include <QVBoxLayout>
#include <QWidget>

#include "plans/ApplicationActivation.h"
#include "plans/PurchaseScreenViewController.h"

namespace cofferix {

PurchaseWindowController::PurchaseWindowController()
    : PurchaseWindowController(PurchaseCollaborators::application()) {}

PurchaseWindowController::PurchaseWindowController(PurchaseCollaborators collaborators,
                                                   QObject* parent)
    : QObject(parent), m_purchaseWindow(std::make_unique<QWidget>(nullptr, Qt::Window)) {
    // Read before the collaborators are moved into the screen on the next line.
    ApplicationActivation* activation = collaborators.updater.activation;
    m_purchaseScreenViewController = new PurchaseScreenViewController(std::move(collaborators));
    m_purchaseWindow->setObjectName(QStringLiteral("purchaseWindow"));
    // The title bar is the window manager's; the screen fills the rest.
    m_purchaseWindow->setWindowTitle(QStringLiteral("Cofferix"));
    // The unique_ptr owns the window, so closing must only hide it; deletion on close would leave
    // the pointer dangling.
    m_purchaseWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(m_purchaseWindow.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_purchaseScreenViewController);
    // Opens at the screen's minimum, 520 by 420.
    m_purchaseWindow->resize(m_purchaseScreenViewController->minimumSize());
    (activation ? *activation : ApplicationActivation::shared()).observe(m_purchaseWindow.get());
}

PurchaseWindowController::~PurchaseWindowController() = default;

void PurchaseWindowController::presentPurchaseWindow() {
    // Showing alone doesn't bring forward a window that is already visible behind others, hence
    // the raise and the activation request.
    m_purchaseWindow->show();
    m_purchaseWindow->raise();
    m_purchaseWindow->activateWindow();
}

}  // namespace cofferix
