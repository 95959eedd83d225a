#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CXSecretBytes;

namespace cofferix {

// The exit codes of the file system's mount call.
enum class LockerFsExit : std::int32_t {
    unmounted = 0,
    badCipherFolder = 6,
    badConfigVersion = 8,
    badMountPoint = 10,
    badKey = 12,
    fuseFailed = 19,
    controlSocket = 20,
};

// What one mount passes, in the call's order; the key goes separately.
struct LockerMountArguments {
    std::string cipherdir;
    std::string mountpoint;
    std::string volIconLocation;
    std::string volumeName;
    bool readOnly = false;
    std::int32_t configVersion = 0;
    // The folder holding the mount helper "Mounter".
    std::string fsBundlePath;
    bool cloudLocker = false;
};

// The calls into the encrypted file system: the mount and the two unmounts, and the read
// callback. Texts go as their UTF-8 bytes with their count.
class LockerFsCalls {
public:
    virtual ~LockerFsCalls() = default;
    // Serves the volume until it is gone; blocks for the whole mount, so never on the main
    // thread. The key's bytes are zeroed in place once the file system has its own keys.
    virtual std::int32_t mount(const LockerMountArguments& arguments, CXSecretBytes& volumeKey) = 0;
    // 0 when unmounted, 1 when refused. May wait for fusermount3: a worker thread's call.
    virtual std::int32_t unmountSoft(const std::string& mountPoint) = 0;
    // Ends the volume by force; its mount call then returns. A worker thread's call as well.
    virtual void unmountForce(const std::string& mountPoint) = 0;
    virtual void registerReadCallback(void (*callback)()) = 0;
};

// The calls of libcryptfs.so.
class LockerFsExports final : public LockerFsCalls {
public:
    std::int32_t mount(const LockerMountArguments& arguments, CXSecretBytes& volumeKey) override;
    std::int32_t unmountSoft(const std::string& mountPoint) override;
    void unmountForce(const std::string& mountPoint) override;
    void registerReadCallback(void (*callback)()) override;

    static std::shared_ptr<LockerFsCalls> shared();
};

}  // namespace cofferix
