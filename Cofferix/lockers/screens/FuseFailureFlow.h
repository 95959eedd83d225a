#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "lockers/ports/FuseFailurePresenting.h"

namespace cofferix {

class FuseFailureWindow;

// One showing of the failure window with the locker's retry.
class FuseFailureFlow : public QObject {
    Q_OBJECT
public:
    explicit FuseFailureFlow(std::function<void()> onRetry);
    ~FuseFailureFlow() override;

    FuseFailureWindow* fuseFailureWindow() const { return m_fuseFailureWindow.get(); }
    std::function<void()> onRetry;

private:
    std::unique_ptr<FuseFailureWindow> m_fuseFailureWindow;
};

// What a locker shows after exit code 19: each time a new flow and window; a flow lives until
// its retry runs or the next one replaces it.
class FuseFailurePresenter final : public FuseFailurePresenting {
public:
    using Breadcrumb = std::function<void(const QString&, const QString&)>;
    explicit FuseFailurePresenter(Breadcrumb leaveClickBreadcrumb = {});
    ~FuseFailurePresenter() override;

    void present(std::function<void()> onRetry) override;
    bool isPresenting() const override;
    FuseFailureFlow* fuseFailureFlow() const { return m_flow.get(); }

private:
    Breadcrumb m_leaveClickBreadcrumb;
    std::unique_ptr<FuseFailureFlow> m_flow;
};

}  // namespace cofferix
