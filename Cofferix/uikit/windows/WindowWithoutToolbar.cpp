#include "uikit/windows/WindowWithoutToolbar.h"

#include <QCloseEvent>
#include <QToolBar>

#include "uikit/style/Palette.h"

namespace uikit {

WindowWithoutToolbar::WindowWithoutToolbar(QWidget* parent, Qt::WindowFlags flags)
    : WindowClosableWithESC(parent, flags) {}

QPalette WindowWithoutToolbar::darkPalette() {
    QPalette colors;
    colors.setColor(QPalette::Window, Palette::panelBackground());
    colors.setColor(QPalette::WindowText, Palette::white());
    colors.setColor(QPalette::Base, Palette::contentBackground());
    colors.setColor(QPalette::Text, Palette::white85());
    colors.setColor(QPalette::Button, Palette::graphite());
    colors.setColor(QPalette::ButtonText, Palette::white());
    colors.setColor(QPalette::Highlight, Palette::selectionPurple());
    colors.setColor(QPalette::HighlightedText, Palette::white());
    return colors;
}

void WindowWithoutToolbar::configure(QWidget* content) {
    setCentralWidget(content);
    setPalette(darkPalette());
    setAutoFillBackground(true);
    for (QToolBar* toolbar : findChildren<QToolBar*>()) {
        toolbar->hide();
    }
}

void WindowWithoutToolbar::closeEvent(QCloseEvent* event) {
    WindowClosableWithESC::closeEvent(event);
    m_closing = event->isAccepted() && isVisible();
}

void WindowWithoutToolbar::hideEvent(QHideEvent* event) {
    WindowClosableWithESC::hideEvent(event);
    if (m_closing) {
        m_closing = false;
        if (onClose) {
            onClose(this);
        }
    }
}

}  // namespace uikit
