#pragma once

// The encrypted locker file system's only way in. Texts are UTF-8 bytes without a terminating
// NUL, passed as pointer and byte count; flags are single bytes (0 or 1).

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Mounts one locker and serves it until it is unmounted; blocks the calling thread for the
// whole mount. Zeroes the key bytes once the keys are derived. Returns 0 after a normal end,
// 6 for a bad cipher directory, 8 for a configuration version other than 1, 10 for an
// unusable mount point, 12 for a key that is not 32 bytes, 19 when the FUSE mount fails and
// 20 when the control socket cannot be opened.
int32_t mountLockerfs(const char* cipherdir, int64_t cipherdirLen, const char* mountpoint,
                      int64_t mountpointLen, const char* volIconLocation,
                      int64_t volIconLocationLen, const char* volumeName, int64_t volumeNameLen,
                      uint8_t readOnly, uint8_t* key, int64_t keyLen, int64_t keyCap,
                      int32_t configVersion, const char* fsBundlePath, int64_t fsBundlePathLen,
                      uint8_t cloudLocker);

// Unmounts without force: 0 on success, 1 when the system refused (for instance a file on the
// volume is still open).
int32_t unmountLockerfsSoft(const char* mountpoint, int64_t mountpointLen);

// Unmounts by force: ends the volume's server when it is ours and detaches the mount point.
void unmountLockerfsForce(const char* mountpoint, int64_t mountpointLen);

// Installs a function called before every read of file content, on the serving thread.
void registerReadOperationCallback(void (*callback)(void));

#ifdef __cplusplus
}
#endif
