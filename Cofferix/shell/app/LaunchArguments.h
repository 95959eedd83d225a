#pragma once

#include <sys/types.h>

#include <QList>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace cofferix {

// What a start was asked to do on its command line.
struct LaunchArguments {
    // The relaunch after an update: the process to wait for before taking over.
    std::optional<pid_t> afterExitOf;
    // URLs as given, and existing files as absolute file URLs, in order; anything else is left
    // out.
    QList<QUrl> urls;
};

// `arguments` without the program's name; relative files are taken against `workingFolder`.
LaunchArguments parseLaunchArguments(const QStringList& arguments, const QString& workingFolder);

}  // namespace cofferix
