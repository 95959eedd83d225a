#pragma once

// A locker mounted through the exported functions on a background thread, for the length of a
// test. The destructor always ends the mount (forced unmount, then a lazy detach), even when
// the test failed half-way.

#include <sys/mount.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "include/lockerfs.h"
#include "tools/MountInfo.h"

namespace lockerfs_test {

inline bool isMounted(const std::string& path)
{
    return lockerfs_tools::isLockerMounted(path);
}

inline std::vector<uint8_t> randomKey(size_t n = 32)
{
    std::vector<uint8_t> key(n);
    if (::getrandom(key.data(), key.size(), 0) != static_cast<ssize_t>(key.size()))
        throw std::runtime_error("getrandom");
    return key;
}

// A scratch folder inside the build tree (root disk), removed at the end.
class ScratchDir {
public:
    ScratchDir()
    {
        std::string templ = (std::filesystem::current_path() / "mnt.XXXXXX").string();
        if (!::mkdtemp(templ.data()))
            throw std::runtime_error("mkdtemp");
        m_path = templ;
    }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& rel) const { return m_path + "/" + rel; }

private:
    std::string m_path;
};

// Calls mountLockerfs with the given arguments; the key buffer stays owned by the caller.
inline int32_t callMount(const std::string& cipherdir, const std::string& mountpoint,
                         std::vector<uint8_t>& key, int32_t configVersion = 1,
                         const std::string& volumeName = "Test")
{
    const std::string icon;
    const std::string bundle;
    return mountLockerfs(cipherdir.data(), static_cast<int64_t>(cipherdir.size()), mountpoint.data(),
                         static_cast<int64_t>(mountpoint.size()), icon.data(), 0, volumeName.data(),
                         static_cast<int64_t>(volumeName.size()), 0, key.data(),
                         static_cast<int64_t>(key.size()), static_cast<int64_t>(key.capacity()),
                         configVersion, bundle.data(), 0, 0);
}

class ScopedMount {
public:
    // Mounts cipherdir (created when missing) at mountpoint and waits until the volume is up.
    ScopedMount(std::string cipherdir, std::string mountpoint, std::vector<uint8_t> key)
        : m_cipherdir(std::move(cipherdir)), m_mountpoint(std::move(mountpoint)), m_key(std::move(key))
    {
        std::filesystem::create_directories(m_cipherdir);
        m_result = std::async(std::launch::async,
                              [this] { return callMount(m_cipherdir, m_mountpoint, m_key); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!isMounted(m_mountpoint)) {
            if (m_result.wait_for(std::chrono::milliseconds(5)) == std::future_status::ready)
                throw std::runtime_error("mount ended early with " + std::to_string(m_result.get()));
            if (std::chrono::steady_clock::now() > deadline) {
                cleanUp();
                throw std::runtime_error("mount did not come up: " + m_mountpoint);
            }
        }
    }
    ~ScopedMount() { cleanUp(); }
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;

    const std::string& path() const { return m_mountpoint; }
    std::string operator/(const std::string& rel) const { return m_mountpoint + "/" + rel; }
    const std::vector<uint8_t>& keyBuffer() const { return m_key; }

    // The result of the mount call once it has returned, waiting at most `timeout`.
    std::optional<int32_t> result(std::chrono::seconds timeout = std::chrono::seconds(30))
    {
        if (!m_result.valid())
            return m_finished;
        if (m_result.wait_for(timeout) != std::future_status::ready)
            return std::nullopt;
        m_finished = m_result.get();
        return m_finished;
    }

private:
    void cleanUp()
    {
        if (m_result.valid() &&
            m_result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            unmountLockerfsForce(m_mountpoint.data(), static_cast<int64_t>(m_mountpoint.size()));
            if (m_result.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
                ::umount2(m_mountpoint.c_str(), MNT_DETACH);
        }
        if (isMounted(m_mountpoint))
            ::umount2(m_mountpoint.c_str(), MNT_DETACH);
        if (m_result.valid())
            m_finished = m_result.get();
    }

    std::string m_cipherdir;
    std::string m_mountpoint;
    std::vector<uint8_t> m_key;
    std::future<int32_t> m_result;
    std::optional<int32_t> m_finished;
};

}  // namespace lockerfs_test
