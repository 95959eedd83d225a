#pragma once

#include <QString>

namespace cofferix {

// The application's own caches folder: the user's caches folder, then the bundle identifier;
// empty without a home folder.
QString applicationCacheFolder();

// Where the core library's crash handler writes: "crash_stacktrace.log" beside the core's log
// files, home folder, then "/Cofferix/CXCoreLogs".
QString coreCrashFile();

}  // namespace cofferix
