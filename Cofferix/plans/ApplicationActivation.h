#pragma once

#include <QObject>

namespace cofferix {

// "The application became active": the application's state reaching Qt::ApplicationActive, or
// the activation of a window it was asked to observe (a tray-only session may never report the
// application's state). GUI thread.
class ApplicationActivation final : public QObject {
    Q_OBJECT
public:
    // Follows the application's state when a QGuiApplication exists.
    explicit ApplicationActivation(QObject* parent = nullptr);

    // The process's one instance, made on first use.
    static ApplicationActivation& shared();

    // The window's activation counts as the application's; observing ends with the window.
    void observe(QObject* window);
    void notifyDidBecomeActive();

signals:
    void didBecomeActive();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace cofferix
