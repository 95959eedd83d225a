/*
 * Turns three triggers into one action, refresh: modifier keys seen by an application-wide event
 * filter, change reports from the KeyboardState, and the application becoming active. Refresh
 * stores the state that the keyboard reports and then tells the registered listeners, which read
 * it back from the observer. The key events serve only as a cue; the state is not worked out from
 * them.
 */
#include "uikit/textfields/CapsLockObserver.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace uikit {

namespace {

bool isModifierKey(int key) {
    switch (key) {
        case Qt::Key_CapsLock:
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
            return true;
        default:
            return false;
    }
}

}  // namespace

CapsLockObserver& CapsLockObserver::shared() {
    static CapsLockObserver observer(std::make_unique<SystemKeyboardState>());
    return observer;
}

QString CapsLockObserver::makeListenerID(const QString& base) {
    static quint64 next = 0;
    // One counter serves every base, so "CreateMP" and then "unlockScreen" give "CreateMP#1" and
    // "unlockScreen#2".
    return base + QLatin1Char('#') + QString::number(++next);
}

CapsLockObserver::CapsLockObserver(std::unique_ptr<KeyboardState> keyboard)
    : m_keyboard(std::move(keyboard)) {}

CapsLockObserver::~CapsLockObserver() {
    // The shared observer is a static and can outlive the application object, hence the check.
    if (m_monitoring && QCoreApplication::instance()) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

void CapsLockObserver::startMonitoring() {
    // Without an application object m_monitoring stays false, so a later call can still install
    // the monitor.
    if (m_monitoring || !QCoreApplication::instance()) {
        return;
    }
    m_monitoring = true;
    QCoreApplication::instance()->installEventFilter(this);
    m_keyboard->watch([this] { refresh(); });
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive) {
                        // Keys pressed while another application was in front never reached the
                        // filter, so the stored state may be stale.
                        refresh();
                    }
                });
    }
}

bool CapsLockObserver::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    // A key event reaches the filter once per widget it propagates through; the window's
    // delivery is the first and the one that counts.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWindowType() &&
        isModifierKey(static_cast<QKeyEvent*>(event)->key())) {
        refresh();
    }
    return false;  // never swallow: the application's own views still get the event
}

void CapsLockObserver::refresh() {
    // Stored before anyone is told, because listeners read capsLockEnabled from their callback.
    // They are told even when the value is unchanged.
    m_capsLockEnabled = m_keyboard->capsLockEnabled();
    notifyListeners();
}

void CapsLockObserver::registerListener(CapsLockListener* listener) {
    if (listener) {
        // The identifier is read once, here; unregisterListener must be given the same string.
        m_listeners.insert(listener->capsLockListenerID(), WeakRef<CapsLockListener>(listener));
    }
}

void CapsLockObserver::unregisterListener(const QString& listenerID) {
    m_listeners.remove(listenerID);
}

QStringList CapsLockObserver::listenerIDs() const {
    QStringList ids;
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
        // Entries of destroyed listeners stay in the map until the next notification removes them.
        if (it.value()) {
            ids << it.key();
        }
    }
    return ids;
}

void CapsLockObserver::notifyListeners() {
    // A listener may unregister itself (or close its screen) while being told.
    const auto listeners = m_listeners;
    for (auto it = listeners.begin(); it != listeners.end(); ++it) {
        // Resolved just before the call, so a listener destroyed by an earlier one in this round
        // is skipped.
        if (auto* listener = it.value().get()) {
            listener->capsLockStateChanged();
        } else {
            m_listeners.remove(it.key());
        }
    }
}

}  // namespace uikit
