#pragma once

#include <QObject>
#include <memory>

#include "plans/PurchaseCollaborators.h"
#include "plans/PurchaseWindowPresenting.h"

class QWidget;

namespace cofferix {

class PurchaseScreenViewController;

// The one purchase window of the run: closing it hides it, and every presentation shows the same
// screen again. The window's activation counts as the application's. GUI thread.
class PurchaseWindowController final : public QObject, public PurchaseWindowPresenting {
    Q_OBJECT
public:
    // Over the application's collaborators.
    PurchaseWindowController();
    explicit PurchaseWindowController(PurchaseCollaborators collaborators,
                                      QObject* parent = nullptr);
    ~PurchaseWindowController() override;

    void presentPurchaseWindow() override;

    QWidget* purchaseWindow() const { return m_purchaseWindow.get(); }
    PurchaseScreenViewController* purchaseScreenViewController() const {
        return m_purchaseScreenViewController;
    }

private:
    std::unique_ptr<QWidget> m_purchaseWindow;
    PurchaseScreenViewController* m_purchaseScreenViewController;  // the window's content
};

}  // namespace cofferix
