/*
 * Forwards the LockerFsCalls interface to the C functions of the file system library, turning
 * strings into pointer and length pairs and flags into 1 or 0.
 */
#include "lockers/runtime/LockerFsCalls.h"

#include "cxinterface/CXSecretBytes.h"
#include "include/lockerfs.h"

namespace cofferix {

namespace {

// Counts bytes, not characters: "é" in UTF-8 gives 2. The length travels with the pointer, so no
// terminating zero is relied on.
int64_t length(const std::string& text) {
    return static_cast<int64_t>(text.size());
}

}  // namespace

std::int32_t LockerFsExports::mount(const LockerMountArguments& arguments,
                                    CXSecretBytes& volumeKey) {
    // The file system wipes the key where it lies; the value's one allocation is that place.
    auto* key = const_cast<std::uint8_t*>(volumeKey.bytes().data());
    const auto keyLength = static_cast<int64_t>(volumeKey.size());
    // The pointers reach into `arguments` and `volumeKey`, and the call blocks for the whole
    // mount, so the caller must keep both alive and unchanged until it returns.
    return mountLockerfs(arguments.cipherdir.data(), length(arguments.cipherdir),
                         arguments.mountpoint.data(), length(arguments.mountpoint),
                         arguments.volIconLocation.data(), length(arguments.volIconLocation),
                         arguments.volumeName.data(), length(arguments.volumeName),
                         arguments.readOnly ? 1 : 0, key, keyLength, keyLength,
                         arguments.configVersion, arguments.fsBundlePath.data(),
                         length(arguments.fsBundlePath), arguments.cloudLocker ? 1 : 0);
}

std::int32_t LockerFsExports::unmountSoft(const std::string& mountPoint) {
    return unmountLockerfsSoft(mountPoint.data(), length(mountPoint));
}

void LockerFsExports::unmountForce(const std::string& mountPoint) {
    unmountLockerfsForce(mountPoint.data(), length(mountPoint));
}

void LockerFsExports::registerReadCallback(void (*callback)()) {
    registerReadOperationCallback(callback);
}

std::shared_ptr<LockerFsCalls> LockerFsExports::shared() {
    // Made on the first call, which the language guards against concurrent callers, and then
    // shared by the whole process.
    static const std::shared_ptr<LockerFsCalls> calls = std::make_shared<LockerFsExports>();
    return calls;
}

}  // namespace cofferix
