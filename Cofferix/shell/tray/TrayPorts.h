#pragma once

#include <QRect>
#include <QSizeF>
#include <QString>
#include <functional>

namespace cofferix {

// The tray icon: one for the whole run.
class StatusItemPort {
public:
    virtual ~StatusItemPort() = default;
    virtual void setImage(const QString& imageName) = 0;
    virtual void setToolTip(const QString& text) = 0;
    // Empty when the tray host tells none.
    virtual QRect geometry() const = 0;
    // Any click on the icon, left or right.
    virtual void setActivationHandler(std::function<void()> onActivated) = 0;
};

// The popover window.
class TrayPopoverPort {
public:
    virtual ~TrayPopoverPort() = default;
    virtual bool isShown() const = 0;
    // Under the anchor; at the pointer when the anchor is empty.
    virtual void showUnder(const QRect& anchor) = 0;
    virtual void close() = 0;
    virtual void setContentSize(const QSizeF& size) = 0;
};

// Brings the application back from the tray: window mode, main window raised.
class AppModePort {
public:
    virtual ~AppModePort() = default;
    virtual void showMainApp() = 0;
};

}  // namespace cofferix
