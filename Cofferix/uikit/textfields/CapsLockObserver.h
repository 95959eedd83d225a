#pragma once

#include <QMap>
#include <QObject>
#include <memory>

#include "uikit/support/WeakRef.h"
#include "uikit/textfields/CapsLockListener.h"
#include "uikit/textfields/KeyboardState.h"

namespace uikit {

// Watches Caps Lock for the password screens. After startMonitoring it reads the keyboard state
// at every modifier key press or release in the application, whenever the keyboard reports a lock
// change (on X11 also while another application is in front), and when the application becomes
// active again, and tells every live listener. Modifier events are passed on unchanged. Main
// thread only.
class CapsLockObserver : public QObject {
    Q_OBJECT
public:
    static CapsLockObserver& shared();

    // A fresh identifier for one screen: `base` ("CreateMP", "unlockScreen", ...) and a number,
    // so two screens of one kind are both told.
    static QString makeListenerID(const QString& base);

    explicit CapsLockObserver(std::unique_ptr<KeyboardState> keyboard);
    ~CapsLockObserver() override;

    // Installs the monitor once; later calls do nothing.
    void startMonitoring();

    bool capsLockEnabled() const { return m_capsLockEnabled; }

    // Holds the listener weakly under its identifier (an earlier listener of the same identifier
    // is replaced); a destroyed listener drops out by itself.
    void registerListener(CapsLockListener* listener);
    void unregisterListener(const QString& listenerID);
    // The identifiers of live listeners.
    QStringList listenerIDs() const;

    // Reads the keyboard and tells the listeners.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void notifyListeners();

    std::unique_ptr<KeyboardState> m_keyboard;
    QMap<QString, WeakRef<CapsLockListener>> m_listeners;
    bool m_capsLockEnabled = false;
    bool m_monitoring = false;
};

}  // namespace uikit
