/*
 * Shows the failure window and carries a retry click from its view through the window and the flow
 * to the function given to present(). The presenter owns the current flow and the flow owns its
 * window, so replacing or resetting the flow destroys the window with it.
 */
#include "lockers/screens/FuseFailureFlow.h"

#include <QPointer>

#include "dispatch/MainQueue.h"
#include "lockers/screens/FuseFailureViewController.h"
#include "lockers/screens/FuseFailureWindow.h"

namespace cofferix {

FuseFailureFlow::FuseFailureFlow(std::function<void()> retry)
    : onRetry(std::move(retry)), m_fuseFailureWindow(std::make_unique<FuseFailureWindow>()) {
    QPointer<FuseFailureFlow> self(this);
    m_fuseFailureWindow->onRetry = [self] {
        if (self && self->onRetry) {
            self->onRetry();
        }
    };
}

FuseFailureFlow::~FuseFailureFlow() = default;

FuseFailurePresenter::FuseFailurePresenter(Breadcrumb leaveClickBreadcrumb)
    : m_leaveClickBreadcrumb(std::move(leaveClickBreadcrumb)) {}

FuseFailurePresenter::~FuseFailurePresenter() = default;

void FuseFailurePresenter::present(std::function<void()> onRetry) {
    // Starts with an empty retry because the real one captures the flow's own address, known only
    // once the flow exists.
    auto flow = std::make_unique<FuseFailureFlow>(std::function<void()>());
    FuseFailureFlow* raw = flow.get();
    raw->onRetry = [this, raw, onRetry = std::move(onRetry)] {
        if (onRetry) {
            onRetry();
        }
        // The flow goes once its window has closed, on the next turn.
        dispatch::main().async([this, raw] {
            // Another present() may have replaced the flow before this turn; the comparison then
            // leaves the newer one in place.
            if (m_flow.get() == raw) {
                m_flow.reset();
            }
        });
    };
    raw->fuseFailureWindow()->fuseFailureViewController()->leaveClickBreadcrumb =
        m_leaveClickBreadcrumb;
    m_flow = std::move(flow);
    m_flow->fuseFailureWindow()->show();
}

bool FuseFailurePresenter::isPresenting() const {
    return m_flow && m_flow->fuseFailureWindow()->isVisible();
}

}  // namespace cofferix
