#pragma once

#include <QPointer>
#include <memory>

#include "browser/actions/LoaderPresenting.h"

namespace dispatch {
class Timer;
}
namespace uikit {
class WindowWithoutToolbar;
}

namespace cofferix {

// Opens and closes the progress window, at once or after the delay. Idle, scheduled (a pending
// opening), presented. A new delayed opening cancels the pending one, and hiding cancels it too,
// so a copy that ends within the delay never shows the window. One window at a time, held
// weakly. Main thread only.
class LoaderPresenter final : public LoaderPresenting {
public:
    LoaderPresenter();
    ~LoaderPresenter() override;

    void showLoader(const LoaderDTO& dto, OnProgress onProgress,
                    std::function<void()> onCancel) override;
    void showLoaderAfterDelay(const LoaderDTO& dto, OnProgress onProgress,
                              std::function<void()> onCancel) override;
    void hideLoader() override;

    bool isLoaderPresented() const { return m_isLoaderPresented; }
    uikit::WindowWithoutToolbar* window() const { return m_window.data(); }

    // Seconds.
    const double delay = 1;

private:
    QPointer<uikit::WindowWithoutToolbar> m_window;
    bool m_isLoaderPresented = false;
    std::unique_ptr<dispatch::Timer> m_pending;
};

}  // namespace cofferix
