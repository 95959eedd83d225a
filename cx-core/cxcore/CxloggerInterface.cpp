/*
 * Forwards the application's messages to cxlog under the fixed category "client" and translates
 * the two start options into cxlog's settings. The level functions share one helper and differ
 * only in the level they pass; initialize is meant to run first, since it supplies the categories
 * and the target.
 */
#include "cxcore/CxloggerInterface.h"

#include <filesystem>
#include <set>

#include "cxlog/Log.h"

namespace cxcore {
namespace {

// "cxfs" is the file layer's common category.
const std::set<std::string> kCategories{
    "cxfs",         "cxnet",     "cxexception",   "sync",         "journal",   "delayedJournal",
    "treeMetadata", "timer",     "client",        "utils",        "lockerv3",  "treemetadata",
    "account",      "vaultsapi", "lockerfactory", "cloudstorage", "migration",
};

void write(cxlog::Level level, std::string_view message) {
    // The message is an argument, not the format, so text such as "{id}" is written literally
    // instead of being taken for a placeholder.
    cxlog::log(level, "client", "{}", message);
}

}  // namespace

bool CxloggerInterface::initialize(const std::optional<std::string>& logFile, bool debug) {
    std::optional<std::filesystem::path> path;
    if (logFile) {
        path = std::filesystem::path(*logFile);
    }
    // The first argument switches the console on exactly when there is no file. Of the two levels,
    // the first selects what is recorded and the second what forces a flush. Writing is
    // asynchronous, so records below the flush level can reach the file later than the call.
    return cxlog::initialize(
        !path.has_value(), path, kCategories, debug ? cxlog::Level::trace : cxlog::Level::info,
        debug ? cxlog::Level::trace : cxlog::Level::warning, cxlog::LoggingPolicy::asynchronous);
}

void CxloggerInterface::trace(std::string_view message) {
    write(cxlog::Level::trace, message);
}
void CxloggerInterface::debug(std::string_view message) {
    write(cxlog::Level::debug, message);
}
void CxloggerInterface::info(std::string_view message) {
    write(cxlog::Level::info, message);
}
void CxloggerInterface::warning(std::string_view message) {
    write(cxlog::Level::warning, message);
}
void CxloggerInterface::error(std::string_view message) {
    write(cxlog::Level::error, message);
}
void CxloggerInterface::critical(std::string_view message) {
    write(cxlog::Level::critical, message);
}

}  // namespace cxcore
