// The four exported functions: texts arrive as pointer and byte count, flags as bytes.
#include "include/lockerfs.h"

#include <string>

#include "Mount.h"
#include "fuse/Server.h"
#include "internal/fusefrontend/ReadHook.h"
#include "internal/process/ProcessSetup.h"
#include "internal/tlog/Log.h"

namespace {

// A text argument; a null pointer or a negative count is the empty text.
std::string text(const char* p, int64_t len)
{
    if (!p || len <= 0)
        return {};
    return std::string(p, static_cast<size_t>(len));
}

// What the exception being handled says, for the one log line of an export that caught it.
std::string exceptionText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

// Before any export can be called, descriptors 0 to 2 are made to exist.
[[gnu::constructor]] void libraryInit()
{
    cryptfs::process::ensurefds012();
}

}  // namespace

extern "C" {

int32_t mountLockerfs(const char* cipherdir, int64_t cipherdirLen, const char* mountpoint,
                      int64_t mountpointLen, const char* volIconLocation,
                      int64_t volIconLocationLen, const char* volumeName, int64_t volumeNameLen,
                      uint8_t readOnly, uint8_t* key, int64_t keyLen, int64_t /*keyCap*/,
                      int32_t configVersion, const char* fsBundlePath, int64_t fsBundlePathLen,
                      uint8_t cloudLocker)
{
    try {
        std::span<uint8_t> keyBytes;
        if (key && keyLen > 0)
            keyBytes = std::span<uint8_t>(key, static_cast<size_t>(keyLen));
        return cryptfs::mountEntry(text(cipherdir, cipherdirLen), text(mountpoint, mountpointLen),
                                   text(volIconLocation, volIconLocationLen),
                                   text(volumeName, volumeNameLen), readOnly != 0, keyBytes,
                                   configVersion, text(fsBundlePath, fsBundlePathLen),
                                   cloudLocker != 0);
    } catch (...) {
        // Nothing may unwind into the caller.
        cryptfs::tlog::fatalLog.Printf("mount failed: {}", exceptionText());
        return cryptfs::kErrFuseNewServer;
    }
}

int32_t unmountLockerfsSoft(const char* mountpoint, int64_t mountpointLen) {
    try {
        std::error_code ec = fuse::UnmountSoft(text(mountpoint, mountpointLen));
        if (ec) {
            // A volume in use is the caller's answer to wait or force, not a failure to report.
            auto& log = ec == std::errc::device_or_resource_busy ? cryptfs::tlog::debugLog
                                                                 : cryptfs::tlog::infoLog;
            log.Printf("Unmounting failed: {}", ec.message());
            return 1;
        }
        return 0;
    } catch (...) {
        cryptfs::tlog::infoLog.Printf("Unmounting failed: {}", exceptionText());
        return 1;
    }
}

void unmountLockerfsForce(const char* mountpoint, int64_t mountpointLen) {
    try {
        std::error_code ec = fuse::UnmountForce(text(mountpoint, mountpointLen));
        if (ec)
            cryptfs::tlog::infoLog.Printf("Unmounting failed: {}", ec.message());
    } catch (...) {
        cryptfs::tlog::infoLog.Printf("Unmounting failed: {}", exceptionText());
    }
}

void registerReadOperationCallback(void (*callback)(void)) {
    try {
        cryptfs::fusefrontend::SetReadOperationCallback(callback);
    } catch (...) {
        cryptfs::tlog::warnLog.Printf("registerReadOperationCallback: {}", exceptionText());
    }
}

}  // extern "C"
