#include "uikit/textfields/KeyboardState.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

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
        display = XkbOpenDisplay(nullptr, nullptr, nullptr, &major, &minor, &reason);
    }
    ~XkbConnection() {
        if (display) {
            XCloseDisplay(display);
        }
    }
};

int xkbCapsLock() {  // -1 unknown, else 0 or 1
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return -1;
    }
    static XkbConnection connection;
    if (!connection.display) {
        return -1;
    }
    XkbStateRec state{};
    if (XkbGetState(connection.display, XkbUseCoreKbd, &state) != 0) {
        return -1;
    }
    return (state.locked_mods & LockMask) ? 1 : 0;
}

bool ledCapsLock() {
    const QDir leds(QStringLiteral("/sys/class/leds"));
    const QStringList names = leds.entryList({QStringLiteral("*::capslock")}, QDir::AllEntries);
    for (const QString& name : names) {
        QFile brightness(leds.filePath(name + QStringLiteral("/brightness")));
        if (brightness.open(QIODevice::ReadOnly) && brightness.readAll().trimmed() != "0") {
            return true;
        }
    }
    return false;
}

}  // namespace

bool SystemKeyboardState::capsLockEnabled() const {
    const int xkb = xkbCapsLock();
    return xkb >= 0 ? xkb == 1 : ledCapsLock();
}

}  // namespace uikit
