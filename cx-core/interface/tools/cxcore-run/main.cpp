// Runs the core as the application will, through libcxcore_shared.so only: opens a session with
// a test user of the local emulator, creates a cloud locker, mounts it through libcryptfs and
// syncs it once at start and again whenever Enter is pressed, printing each result. End of input
// unmounts; on Ctrl-C the file system unmounts and ends the process (status 15).
//
//   cxcore-run USER_FILE STATE_DIR
//
// USER_FILE holds url=, token=, identity_id=, identity_key_id=, public_key= and private_key=
// lines (as tools/seed-test-user prints them). The emulator's CA is trusted through
// COFFERIX_CA_BUNDLE.

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cxinterface/CXCxcoreInterface.h"
#include "cxinterface/CXCxloggerInterface.h"
#include "include/lockerfs.h"
#include "tools/MountInfo.h"

namespace {

// Splits at the first '=', so padding at the end of a Base64 value survives: "public_key=QUI="
// gives the key "public_key" and the value "QUI=". Lines without '=' are skipped, nothing is
// trimmed, and a repeated key keeps its last value. A file that cannot be opened gives an empty
// map, which main then reports as a missing line.
std::map<std::string, std::string> readUser(const std::string& path) {
    std::map<std::string, std::string> values;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (const auto eq = line.find('='); eq != std::string::npos) {
            values[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return values;
}

// The switch has no default, so a compiler that checks enum switches can point out a new
// enumerator; the "?" is for values outside the cases.
const char* actionName(CXActionType action) {
    switch (action) {
        case CXActionType::UpdateRemoteTask:
            return "download";
        case CXActionType::RemoveRemoteTask:
            return "remove here";
        case CXActionType::AddLocalTask:
            return "upload new";
        case CXActionType::ModifyLocalTask:
            return "upload change";
        case CXActionType::RemoveLocalTask:
            return "remove in cloud";
    }
    return "?";
}

// Prints each finished transfer; reports come from the core's transfer threads.
class PrintingListener : public CXProgressListener {
public:
    // The lock keeps a line and its flush together when several transfers finish at once. The
    // flush makes the line appear immediately even if the output goes to a pipe.
    void onComplete(const CXProgressReport& report) override {
        const std::lock_guard lock(m_mutex);
        std::printf("  done: %s (%s, %lld bytes)\n", report.path.c_str(), actionName(report.action),
                    static_cast<long long>(report.fileSizeBytes));
        std::fflush(stdout);
    }
    // Prints nothing, as the bare number names no file; progress with a path comes through
    // onReport.
    void onProgress(std::int32_t) override {}
    void onReport(const CXProgressReport& report) override {
        const std::lock_guard lock(m_mutex);
        std::printf("  %s: %.0f%%\n", report.path.c_str(), report.progressPercent);
        std::fflush(stdout);
    }

private:
    std::mutex m_mutex;
};

// True means that the step failed, so main can chain steps with || and stop at the first error.
bool failed(const char* step, const std::optional<CXErrorInfo>& error) {
    if (error) {
        std::fprintf(stderr, "%s failed: %s (code %d)\n", step, error->message.c_str(),
                     error->code);
        return true;
    }
    return false;
}

// An error of the sync as a whole ends the report. Without one, single files can still have
// failed, so each file's own error is looked at too.
void printResult(const CXSyncResult& result) {
    if (result.error) {
        std::printf("sync failed: %s (code %d)\n", result.error->message.c_str(),
                    result.error->code);
        return;
    }
    std::printf("sync done: %zu task(s), completed: %s, icons updated: %s, tree tag: %s\n",
                result.files.size(), result.syncCompleted ? "yes" : "no",
                result.iconsUpdated ? "yes" : "no", result.treeEtag.c_str());
    for (const auto& file : result.files) {
        // The column is 15 wide because the longest label, "remove in cloud", has 15 characters.
        std::printf("  %-15s %s%s%s\n", actionName(file.action), file.path.c_str(),
                    file.error ? "  FAILED: " : "", file.error ? file.error->message.c_str() : "");
    }
}

}  // namespace

// Ends with 2 for bad arguments, an incomplete user file or a used state folder, with 1 when the
// core or the mount fails, and with 0 after a clean unmount.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s USER_FILE STATE_DIR\n", argv[0]);
        return 2;
    }
    auto user = readUser(argv[1]);
    for (const char* key :
         {"url", "token", "identity_id", "identity_key_id", "public_key", "private_key"}) {
        // The lookup inserts an empty value for a missing key, so a missing line and an empty one
        // are treated alike.
        if (user[key].empty()) {
            std::fprintf(stderr, "%s has no %s= line\n", argv[1], key);
            return 2;
        }
    }
    // Made absolute because the paths below go to the core, the log and the file system, and
    // should not depend on the working folder.
    const std::filesystem::path state = std::filesystem::absolute(argv[2]);
    const auto cipher = (state / "encrypted").string();
    const auto mountpoint = (state / "Locker").string();
    std::error_code ec;
    // Creates the state folder along with the cipher folder, and the log below is written there.
    std::filesystem::create_directories(cipher, ec);
    ::chmod(cipher.c_str(), 0700);
    // Each run creates a new cloud locker, so encrypted files left by an earlier run would belong
    // to a different one.
    if (!std::filesystem::is_empty(cipher, ec)) {
        std::fprintf(stderr, "%s is not empty: give a fresh state folder\n", cipher.c_str());
        return 2;
    }

    const auto log = (state / "core.log").string();
    // A missing log is reported but does not stop the run.
    if (!CXCxloggerInterface::initialize(log, true)) {
        std::fprintf(stderr, "the core log did not start (%s)\n", log.c_str());
    }
    const auto core = CXCxcoreInterface::get();
    if (!core) {
        std::fprintf(stderr, "the core could not be created\n");
        return 1;
    }
    // The session has to come first, and || skips the identity if it fails. The emulator serves
    // cloud storage and vaults from one address, hence the same URL twice.
    if (failed("session",
               core->createAccountSessionUrls(user["token"], user["url"], user["url"])) ||
        failed("identity", core->addIdentityB64(user["identity_id"], user["identity_key_id"],
                                                user["public_key"],
                                                CXSecretBytes::fromText(user["private_key"])))) {
        return 1;
    }

    const auto created = core->lockerCreate("Run locker", 3, true, 1);
    // Both are checked because the locker is optional in the result and is dereferenced below.
    if (failed("locker creation", created.error) || !created.locker) {
        return 1;
    }
    const auto& locker = *created.locker;
    const auto lockerId = locker.properties.itemId;
    std::printf("cloud locker %s created\n", lockerId.c_str());

    // The library zeroes the key it is given.
    std::vector<std::uint8_t> key(locker.properties.volumeKey.bytes().begin(),
                                  locker.properties.volumeKey.bytes().end());
    const std::string name = "Run locker";
    // Written by the server thread and read after join, which orders the two accesses without a
    // lock.
    int mountResult = -1;
    // The mount call occupies its thread until the file system is unmounted, so it gets one of its
    // own. It works on main's strings and key by reference, and the join before each later return
    // keeps them alive long enough.
    std::thread server([&] {
        mountResult = mountLockerfs(cipher.data(), static_cast<std::int64_t>(cipher.size()),
                                    mountpoint.data(), static_cast<std::int64_t>(mountpoint.size()),
                                    "", 0, name.data(), static_cast<std::int64_t>(name.size()), 0,
                                    key.data(), static_cast<std::int64_t>(key.size()),
                                    static_cast<std::int64_t>(key.size()), 1, "", 0, 1);
    });
    // The mount call does not return on success, so success is seen by polling every 20 ms for at
    // most 30 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!lockerfs_tools::isLockerMounted(mountpoint) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!lockerfs_tools::isLockerMounted(mountpoint)) {
        std::fprintf(stderr, "the locker did not mount\n");
        server.join();
        return 1;
    }
    std::printf("mounted at %s (cipher folder %s, core log %s)\n", mountpoint.c_str(),
                cipher.c_str(), log.c_str());
    std::printf("Put files there from any program. Enter syncs again, Ctrl-C unmounts.\n");

    const auto listener = std::make_shared<PrintingListener>();
    std::string line;
    // The first sync runs before any input is awaited; after that each line, empty or not, starts
    // another until input ends.
    do {
        // Syncs the mounted folder, not the cipher folder, so the core works on the files as other
        // programs see them.
        printResult(core->lockerSyncNoLoad(lockerId, mountpoint, listener));
        std::fflush(stdout);
    } while (std::getline(std::cin, line));

    // The core is shut down while the locker is still mounted, so its folder does not vanish under
    // it.
    core->destroy();
    unmountLockerfsForce(mountpoint.data(), static_cast<std::int64_t>(mountpoint.size()));
    // The unmount lets the mount call return. Without this join, destroying the running thread
    // object would terminate the process.
    server.join();
    std::printf("unmounted\n");
    return mountResult == 0 ? 0 : 1;
}
