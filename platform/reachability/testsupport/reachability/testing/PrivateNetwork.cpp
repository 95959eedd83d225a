/*
 * Moves the test process into its own user and network namespace, remembers why that failed if it
 * did, and runs `ip` commands there.
 */
#include "reachability/testing/PrivateNetwork.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace reachability::testing {

namespace {

// Starts out as a refusal, so cases are skipped if the namespace was never entered.
std::optional<std::string>& state() {
    static std::optional<std::string> refusal{"the private network was not entered"};
    return refusal;
}

bool writeFile(const char* path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    // Closing flushes the buffer, so a write that the kernel rejects shows up in the check below.
    out.close();
    return !out.fail();
}

}  // namespace

std::optional<std::string> enterPrivateNetwork() {
    auto& refusal = state();
    // The ids are read before unshare, because an unmapped process sees the overflow id instead.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        refusal = std::string("unshare(CLONE_NEWUSER | CLONE_NEWNET): ") + std::strerror(errno);
        return refusal;
    }
    // Root inside, so the `ip` the tests run keeps its capabilities over the namespace.
    if (!writeFile("/proc/self/setgroups", "deny") ||
        !writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        refusal = std::string("the user namespace's id maps cannot be written");
        return refusal;
    }
    refusal = std::nullopt;
    return refusal;
}

const std::optional<std::string>& privateNetworkRefusal() {
    return state();
}

bool ip(const std::string& arguments) {
    // The child process inherits the namespace.
    return std::system(("ip " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace reachability::testing
