#pragma once

#include <QString>
#include <optional>

namespace vexo {
class Bundle;
}

namespace cofferix {

// The bundle's "CFBundleShortVersionString"; none when it is absent or empty.
std::optional<QString> shortVersionString(const vexo::Bundle& bundle);

// The user agent of the application's HTTP requests, for the bundle and the running kernel:
// "VexoApp Linux (regular/<short version>) Linux/<major>.<minor>.<patch>".
QString userAgent(const vexo::Bundle& bundle);
QString userAgent(const std::optional<QString>& shortVersion, const QString& kernelRelease);

// The leading numbers of a kernel release as major.minor.patch, missing ones 0:
// "6.1.0-18-amd64" gives "6.1.0", "6.1" gives "6.1.0".
QString kernelVersion(const QString& kernelRelease);

// The release of the running kernel (uname -r).
QString runningKernelRelease();

}  // namespace cofferix
