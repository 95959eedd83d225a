/*
 * Gathers the bundle version and the kernel release, then formats them into the user agent; the
 * formatting overload reads nothing from the system, so fixed inputs give a fixed text.
 */
#include "common/device/BundleInformation.h"

#include <sys/utsname.h>

#include <QStringList>

#include "VexoLogger/Bundle.h"

namespace cofferix {

std::optional<QString> shortVersionString(const vexo::Bundle& bundle) {
    const std::optional<std::string> version = bundle.shortVersionString();
    if (!version || version->empty()) {
        return std::nullopt;
    }
    return QString::fromStdString(*version);
}

QString userAgent(const vexo::Bundle& bundle) {
    return userAgent(shortVersionString(bundle), runningKernelRelease());
}

QString userAgent(const std::optional<QString>& shortVersion, const QString& kernelRelease) {
    // Without a version the slot stays empty: "(regular/)".
    return QStringLiteral("VexoApp Linux (regular/") + shortVersion.value_or(QString()) +
           QStringLiteral(") Linux/") + kernelVersion(kernelRelease);
}

QString kernelVersion(const QString& kernelRelease) {
    QStringList parts;
    int at = 0;
    while (parts.size() < 3) {
        int end = at;
        // isDigit() also accepts non-ASCII digits, so the range check keeps those out.
        while (end < kernelRelease.size() && kernelRelease[end].isDigit() &&
               kernelRelease[end].unicode() < 128) {
            ++end;
        }
        if (end == at) {
            break;
        }
        bool ok = false;
        const qulonglong number = kernelRelease.mid(at, end - at).toULongLong(&ok);
        // Going through a number drops leading zeros ("08" gives "8"); a run too long for 64 bits
        // becomes "0".
        parts << (ok ? QString::number(number) : QStringLiteral("0"));
        if (end >= kernelRelease.size() || kernelRelease[end] != QLatin1Char('.')) {
            break;
        }
        at = end + 1;
    }
    while (parts.size() < 3) {
        parts << QStringLiteral("0");
    }
    return parts.join(QLatin1Char('.'));
}

QString runningKernelRelease() {
    utsname name{};
    if (uname(&name) != 0) {
        // The empty release ends up as "0.0.0" in kernelVersion().
        return {};
    }
    return QString::fromLocal8Bit(name.release);
}

}  // namespace cofferix
