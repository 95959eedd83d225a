/*
 * Answers whether Caps Lock is on by asking the X server through XKB, and falls back to the
 * kernel's LED files when XKB gives no answer. State reads and change notifications share one
 * display connection, separate from Qt's and opened on first use. The watcher listens on that
 * connection's socket and calls back when events arrive.
 */
#include "uikit/textfields/KeyboardState.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSocketNotifier>

// After Qt's headers: X11's define names (Bool, None, Status) that Qt's would clash with.
#include <X11/XKBlib.h>

namespace uikit {

namespace {

// XKB keeps its own display connection open for the life of the process.
struct XkbConnection {
    Display* display = nullptr;
    XkbConnection() {
        int major = XkbMajorVersion;
        int minor = XkbMinorVersion;
        int reason = 0;
        // The versions go in as those compiled against; if the server has no compatible XKB,
        // display stays null and the state counts as unknown.
        display = XkbOpenDisplay(nullptr, nullptr, nullptr, &major, &minor, &reason);
    }
    ~XkbConnection() {
        if (display) {
            XCloseDisplay(display);
        }
    }
};

Display* xkbDisplay() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    // Opened at the first call on the xcb platform; other platforms return above and never
    // connect.
    static XkbConnection connection;
    return connection.display;
}

int xkbCapsLock() {  // -1 unknown, else 0 or 1
    Display* display = xkbDisplay();
    if (!display) {
        return -1;
    }
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != 0) {
        return -1;
    }
    // Tests the locked modifiers, not the held ones, so the result is the toggle and not the key
    // being down.
    return (state.locked_mods & LockMask) ? 1 : 0;
}

bool ledCapsLock() {
    const QDir leds(QStringLiteral("/sys/class/leds"));
    const QStringList names = leds.entryList({QStringLiteral("*::capslock")}, QDir::AllEntries);
    for (const QString& name : names) {
        QFile brightness(leds.filePath(name + QStringLiteral("/brightness")));
        // The file holds a number and a newline, hence the trim. With several keyboards, one lit
        // LED is enough.
        if (brightness.open(QIODevice::ReadOnly) && brightness.readAll().trimmed() != "0") {
            return true;
        }
    }
    return false;
}

}  // namespace

// Reads the XKB lock-state notifications of our own display connection as they arrive.
struct SystemKeyboardState::Watcher {
    std::unique_ptr<QSocketNotifier> notifier;
};

SystemKeyboardState::SystemKeyboardState() : m_watcher(std::make_unique<Watcher>()) {}

SystemKeyboardState::~SystemKeyboardState() = default;

void SystemKeyboardState::watch(std::function<void()> changed) {
    Display* display = xkbDisplay();
    // A second call keeps the first callback.
    if (!display || m_watcher->notifier) {
        return;
    }
    XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, XkbModifierLockMask,
                          XkbModifierLockMask);
    // Xlib buffers requests; without the flush the selection could wait unsent while nothing else
    // uses this connection.
    XFlush(display);
    m_watcher->notifier =
        std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
    QObject::connect(m_watcher->notifier.get(), &QSocketNotifier::activated,
                     [display, changed = std::move(changed)] {
                         bool any = false;
                         // Drains the queue, since events Xlib has already read no longer make the
                         // socket readable. Their content is dropped, and a burst leads to one
                         // callback.
                         while (XPending(display) > 0) {
                             XEvent event;
                             XNextEvent(display, &event);
                             any = true;
                         }
                         if (any) {
                             changed();
                         }
                     });
}

bool SystemKeyboardState::capsLockEnabled() const {
    const int xkb = xkbCapsLock();
    // Zero is a real answer meaning off; only -1 turns to the LEDs.
    return xkb >= 0 ? xkb == 1 : ledCapsLock();
}

}  // namespace uikit
