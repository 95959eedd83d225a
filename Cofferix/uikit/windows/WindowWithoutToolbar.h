#pragma once

#include <functional>

#include "uikit/windows/Closable.h"
#include "uikit/windows/WindowClosableWithESC.h"

namespace uikit {

// The dark, toolbar-less window of panels and flows. onClose hears each close once, after the
// window has gone, however it was closed.
class WindowWithoutToolbar : public WindowClosableWithESC, public Closable {
    Q_OBJECT
public:
    explicit WindowWithoutToolbar(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Shows `content` in the window, in the dark look, with no toolbar.
    void configure(QWidget* content);

    std::function<void(WindowWithoutToolbar*)> onClose;

    // The dark look of the kit's windows.
    static QPalette darkPalette();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool m_closing = false;
};

}  // namespace uikit
