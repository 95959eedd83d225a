/*
 * Drives one progress window through a one-shot timer and a weak window pointer. A delayed show
 * only arms the timer, whose firing goes through the immediate show; hiding stops the timer and
 * closes an open window. The window is deleted after closing, which clears the weak pointer.
 */
#include "browser/screens/LoaderPresenter.h"

#include "browser/screens/LoaderViewController.h"
#include "dispatch/MainQueue.h"
#include "dispatch/Timer.h"
#include "uikit/windows/CentredWindows.h"
#include "uikit/windows/WindowWithoutToolbar.h"

namespace cofferix {

LoaderPresenter::LoaderPresenter() = default;

LoaderPresenter::~LoaderPresenter() = default;

// The timer's closure keeps its own copy of `dto`, since the caller's reference may be gone when
// it fires.
void LoaderPresenter::showLoaderAfterDelay(const LoaderDTO& dto, OnProgress onProgress,
                                           std::function<void()> onCancel) {
    // Replacing the timer stops the pending opening: two delayed shows open one window.
    m_pending = std::make_unique<dispatch::Timer>(
        dispatch::main(), dispatch::Timer::Mode::OneShot,
        [this, dto, onProgress = std::move(onProgress), onCancel = std::move(onCancel)] {
            showLoader(dto, onProgress, onCancel);
        });
    // Converts seconds to whole milliseconds: 1 becomes 1000.
    m_pending->start(std::chrono::milliseconds(static_cast<int>(delay * 1000)));
}

void LoaderPresenter::showLoader(const LoaderDTO& dto, OnProgress onProgress,
                                 std::function<void()> onCancel) {
    // An open window is replaced, not reused, so the new one starts with its own DTO and
    // callbacks.
    if (m_window) {
        m_window->close();
    }
    auto* window = new uikit::WindowWithoutToolbar;
    window->setObjectName(QStringLiteral("loaderWindow"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setCloseWithEscEnabled(false);
    window->configure(new LoaderViewController(dto, std::move(onProgress), std::move(onCancel)));
    window->resize(1200, 800);
    window->setMinimumSize(840, 540);
    uikit::showCentredOnMainWindow(*window);
    m_isLoaderPresented = true;
    m_window = window;
}

void LoaderPresenter::hideLoader() {
    // Comes before the early return because a merely scheduled opening has not set the flag yet.
    if (m_pending) {
        m_pending->stop();
    }
    if (!m_isLoaderPresented) {
        return;
    }
    // The window can be gone while the flag is still set, if it was closed by other means.
    if (m_window) {
        m_window->close();
    }
    m_isLoaderPresented = false;
}

}  // namespace cofferix
