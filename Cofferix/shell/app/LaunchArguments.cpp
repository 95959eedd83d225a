/*
 * Sorts a start's command line into a process id to wait for and a list of URLs, trying each
 * argument as an existing file before reading it as a URL.
 */
#include "shell/app/LaunchArguments.h"

#include <QDir>
#include <QFileInfo>

namespace cofferix {

namespace {

const QString kAfterExitOf = QStringLiteral("--after-exit-of");

std::optional<QUrl> urlOf(const QString& argument, const QDir& workingFolder) {
    const QFileInfo file(workingFolder, argument);
    // An empty argument would resolve to the working folder itself, which exists, and so is kept
    // from the file test.
    if (!argument.isEmpty() && file.exists()) {
        return QUrl::fromLocalFile(file.absoluteFilePath());
    }
    const QUrl url(argument, QUrl::StrictMode);
    // One letter before the colon would be a drive, not a scheme: no such thing here.
    if (url.isValid() && url.scheme().size() > 1) {
        return url;
    }
    return std::nullopt;
}

}  // namespace

LaunchArguments parseLaunchArguments(const QStringList& arguments, const QString& workingFolder) {
    LaunchArguments parsed;
    const QDir folder(workingFolder);
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // The value is consumed with the flag: "--after-exit-of 812 a.txt" gives the id 812 and
        // tests only "a.txt" as a file.
        if (argument == kAfterExitOf && i + 1 < arguments.size()) {
            bool ok = false;
            const qlonglong pid = arguments[++i].toLongLong(&ok);
            if (ok && pid > 0) {
                parsed.afterExitOf = static_cast<pid_t>(pid);
            }
            continue;
        }
        if (const auto url = urlOf(argument, folder)) {
            parsed.urls.append(*url);
        }
    }
    return parsed;
}

}  // namespace cofferix
