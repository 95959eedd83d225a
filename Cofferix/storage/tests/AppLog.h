#pragma once

#include <string>

namespace storagetest {

// How many lines of the application's log, written out first, hold the text. Each case runs with
// its own caches folder, so the log is the case's own.
int appLogLinesWith(const std::string& text);

}  // namespace storagetest
