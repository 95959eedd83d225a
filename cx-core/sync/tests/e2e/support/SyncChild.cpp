/*
 * Runs a device's locker in a second process that a test can kill. The parent starts its own
 * program again with a flag, sends one line of JSON through a pipe to the child's standard input
 * and reads marked report lines from its standard output. The child rebuilds account, services and
 * mount from that line, then syncs in a loop. Ending the child goes through reap(), which collects
 * the exit status and then frees the mount point.
 */
#include "support/SyncChild.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "context/LockerData.h"
#include "cxcs/CloudStorageApi.h"
#include "locker_sync/LockerSync.h"
#include "support/Device.h"
#include "support/Sodium.h"
#include "vaults/VaultsApi.h"
#include "zkapi/identity/IdentityData.h"

// Passed to posix_spawn so that the child runs in the same environment as the parent.
extern char** environ;

namespace e2e {

namespace {

// Writes two digits per byte, high half first, so that unhex() can read fixed pairs: 10 becomes
// "0a", not "a".
std::string hex(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const auto byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Reads the pairs back: "0aff" gives 10 and 255. Empty text gives no bytes, and an unpaired last
// digit is left out.
std::vector<std::uint8_t> unhex(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// A write to a pipe may take only part of the text, so each round goes on from the bytes already
// accepted.
void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const auto n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            throw std::runtime_error("cannot write to the sync child");
        }
        done += static_cast<std::size_t>(n);
    }
}

// The mount writes lines of its own to standard output; the child's reports carry this mark.
constexpr std::string_view kReportMark = "sync-child: ";

// std::endl flushes. Standard output is a pipe here, and a buffered report would leave the parent
// waiting in nextLine().
void report(const std::string& line) {
    std::cout << kReportMark << line << std::endl;
}

}  // namespace

SyncChild::SyncChild(const Device& device, int syncs)
    : m_mountPoint(device.place().mountPoint.string()) {
    const auto& member = device.member();
    const auto identity = member.account->getIdentityData();
    // The member's secret key travels through a pipe, never through the command line.
    const nlohmann::json spec{{"cipher", device.place().cipher.string()},
                              {"mount_point", m_mountPoint},
                              {"key", hex(device.place().key)},
                              {"locker", device.locker().toString()},
                              {"token", member.token},
                              {"identity_id", identity.identity_id},
                              {"identity_key_id", identity.identity_key_id},
                              {"public_key", vaultstest::toB64(member.keys.publicKey)},
                              {"secret_key", vaultstest::toB64(member.keys.secretKey)},
                              {"syncs", syncs}};
    int in[2];
    int out[2];
    // With O_CLOEXEC the child keeps just the two ends duplicated onto its standard streams. No
    // stray copy of the write end stays open in it, so the parent's read sees the end of the
    // stream once the child is gone.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // The link leads to the running test program itself, whatever path it was started by. The
    // strings are local copies because argv needs writable characters.
    std::string self = "/proc/self/exe";
    std::string flag(kSyncChildFlag);
    char* argv[] = {self.data(), flag.data(), nullptr};
    const int spawned = ::posix_spawn(&m_pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    m_out = out[0];
    if (spawned != 0) {
        ::close(in[1]);
        m_pid = -1;
        throw std::runtime_error("cannot start the sync child");
    }
    // A constructor that throws runs no destructor: a child that started is ended here.
    try {
        // dump() without indentation escapes line breaks inside values, so the description is one
        // line and a single getline in the child takes all of it.
        writeAll(in[1], spec.dump() + "\n");
        ::close(in[1]);
        // Marks the descriptor as closed, so that the handler below does not close it a second
        // time.
        in[1] = -1;
        // Blocks until the child reports. A "failed: ..." report or the end of the stream counts
        // as a failed start.
        const auto first = nextLine();
        if (first != "mounted") {
            throw std::runtime_error("the sync child did not mount: " + first.value_or("(ended)"));
        }
    } catch (...) {
        if (in[1] >= 0) {
            ::close(in[1]);
        }
        reap(true);
        ::close(m_out);
        throw;
    }
}

SyncChild::~SyncChild() {
    reap(true);
    if (m_out >= 0) {
        ::close(m_out);
    }
}

// Returns one marked line per call and keeps the rest in m_buffer for the next. A report split
// over two reads, such as "sync-child: syn" and "cing\n", is joined there first. Lines without the
// mark are skipped, and an unfinished last line is not returned.
std::optional<std::string> SyncChild::nextLine() {
    while (true) {
        const auto end = m_buffer.find('\n');
        if (end != std::string::npos) {
            auto line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            if (line.starts_with(kReportMark)) {
                return line.substr(kReportMark.size());
            }
            continue;
        }
        char chunk[512];
        const auto n = ::read(m_out, chunk, sizeof chunk);
        if (n <= 0) {
            return std::nullopt;
        }
        m_buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

void SyncChild::kill() {
    reap(true);
}

// The status stays in m_status after the child is collected, so the answer also holds for a child
// that kill() ended earlier: it was ended by a signal, which gives false.
bool SyncChild::wait() {
    reap(false);
    return WIFEXITED(m_status) && WEXITSTATUS(m_status) == 0;
}

void SyncChild::reap(bool killFirst) {
    // A collected child has no process id any more, so the destructor does nothing after kill() or
    // wait().
    if (m_pid < 0) {
        return;
    }
    if (killFirst) {
        ::kill(m_pid, SIGKILL);
        // Threads of a killed server can wait for ever on requests that its own (now dead)
        // serving threads had already taken, and keep its FUSE descriptor open, so the kernel
        // never ends the connection by itself: after a grace time it is aborted.
        for (int i = 0; i < 100 && ::waitpid(m_pid, &m_status, WNOHANG) != m_pid; ++i) {
            ::usleep(50000);
        }
        // The loop above polls 100 times with 50 ms between, about five seconds. Zero here means
        // the child still has not ended. If the loop collected it, this call fails, leaves
        // m_status alone, and the id is cleared so that the blocking wait below is skipped.
        if (::waitpid(m_pid, &m_status, WNOHANG) == 0) {
            m_neededAbort = true;
            releaseAbandonedMount(m_mountPoint);
        } else {
            m_pid = -1;
        }
    }
    // Reached with a live id after an abort or when waiting for a normal end. A signal may
    // interrupt the wait, which is then simply repeated.
    while (m_pid >= 0 && ::waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    // The kernel ends a dead server's connection, but the mount point stays until detached.
    releaseAbandonedMount(m_mountPoint);
}

// A failing sync is reported and the loop goes on, so the exit status is still 0. Status 1 means
// that reading the description, building the services or mounting failed.
int runSyncChild() {
    std::string text;
    std::getline(std::cin, text);
    try {
        const auto spec = nlohmann::json::parse(text);
        const auto& emulator = cxtest::Emulator::instance();
        const zkapi::vaults_v2::identity::input_identity_data_b64 input{
            spec.at("identity_id"), spec.at("identity_key_id"), spec.at("public_key"),
            spec.at("secret_key")};
        const std::string token = spec.at("token");
        const auto account = std::make_shared<cxcore::Account>(
            cxcore::Account::SessionInfo(token, emulator.url(), emulator.url()),
            zkapi::vaults_v2::identity::identity_data::from_base64(input, std::nullopt));
        const cxnet::http::AuthData auth{cxnet::http::AuthType::Bearer, token};
        const auto vaults = std::make_shared<cxcore::vaults_v2::VaultsApi>(auth, emulator.url());
        vaults->setTransferSettings(emulator.settings());
        const auto cloud =
            std::make_shared<cxcs::CloudStorageApi>(auth, emulator.url(), emulator.settings());
        const LockerPlace place{spec.at("cipher").get<std::string>(),
                                spec.at("mount_point").get<std::string>(), unhex(spec.at("key"))};
        const auto locker = cxuuid::LockerID::fromString(spec.at("locker").get<std::string>());
        const cxfs::AbsolutePath root(place.mountPoint.string());
        // Declared before the loop, so each context is gone before the locker is unmounted, and
        // the unmount happens before the function returns 0.
        MountedLocker mounted(place);
        report("mounted");
        for (int i = 0; i < spec.at("syncs").get<int>(); ++i) {
            report("syncing");
            try {
                // Every round gets a new context, so no round works on a tree fetched by an
                // earlier one.
                const auto data = std::make_shared<cxcore::sync::LockerData>(locker, root, account,
                                                                             vaults, cloud);
                cxcore::sync::lockerSync(cloud, data, nullptr);
                report("synced");
            } catch (const std::exception& e) {
                report(std::string("failed: ") + e.what());
            }
        }
    } catch (const std::exception& e) {
        report(std::string("failed: ") + e.what());
        return 1;
    }
    return 0;
}

}  // namespace e2e
