#pragma once

#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "fuse/Attr.h"
#include "fuse/Status.h"

namespace fuse {

// Flags of a rename, as renameat2(2) names them.
inline constexpr uint32_t kRenameNoReplace = 0x1;
inline constexpr uint32_t kRenameExchange = 0x2;

struct Owner {
    uint32_t Uid = 0;
    uint32_t Gid = 0;
    friend bool operator==(const Owner&, const Owner&) = default;
};

// The process on whose behalf the kernel sent a request.
struct Caller : Owner {
    uint32_t Pid = 0;
};

// One-shot signal, fired by the server when the kernel interrupts a request. Thread-safe.
class CancelSignal {
public:
    void Fire();
    [[nodiscard]] bool Fired() const { return m_fired.load(std::memory_order_acquire); }
    // Waits until fired or the timeout passed; true when fired.
    bool WaitFor(std::chrono::nanoseconds timeout) const;

private:
    std::atomic<bool> m_fired{false};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
};

// The per-call context: the caller and the request's cancel signal (not owned; may be null,
// then the call is never cancelled).
struct Context : Caller {
    const CancelSignal* Cancel = nullptr;

    [[nodiscard]] const CancelSignal* Done() const { return Cancel; }
    // operation_canceled once the signal fired, no error before.
    [[nodiscard]] std::error_code Err() const;
};

// One directory entry; only the file-type bits of Mode matter.
struct DirEntry {
    uint32_t Mode = 0;
    std::string Name;
    uint64_t Ino = 0;

    [[nodiscard]] std::string String() const;  // "%o: %q ino=%d"
};

struct EntryOut;

// Builds a READDIR reply inside a caller-provided buffer of `size` bytes.
class DirEntryList {
public:
    // `storage` must hold at least `size` bytes and outlive the list.
    DirEntryList(std::span<std::byte> storage, uint64_t offset);

    // Appends `prefix` reserved bytes, the entry head, the name and padding; false (and no
    // change) when it would exceed the size.
    bool Add(size_t prefix, std::string_view name, uint64_t ino, uint32_t mode);
    // Adds an entry with a cleared EntryOut in front and returns it for the caller to fill,
    // or null when the entry does not fit.
    EntryOut* AddDirLookupEntry(const DirEntry& e);

    [[nodiscard]] std::span<const std::byte> bytes() const { return m_storage.first(m_len); }
    [[nodiscard]] uint64_t offset() const { return m_offset; }
    [[nodiscard]] size_t size() const { return m_storage.size(); }

private:
    std::span<std::byte> m_storage;
    size_t m_len = 0;
    uint64_t m_offset = 0;
};

// What a READ returns: in-memory bytes or a range of an open descriptor that the server reads
// straight into the reply. A default-made result is "no result".
class ReadResult {
public:
    ReadResult() = default;

    // View of bytes that stay valid until the reply is written (e.g. inside the buffer the
    // server handed to Read).
    static ReadResult FromView(std::span<const std::byte> data);
    static ReadResult FromBytes(std::vector<std::byte> data);
    static ReadResult FromFd(int fd, int64_t off, size_t size);

    [[nodiscard]] bool HasValue() const { return m_kind != Kind::None; }
    [[nodiscard]] bool IsFd() const { return m_kind == Kind::Fd; }
    // The data and a status; for an fd result a positioned read of at most min(size, buf)
    // bytes into buf, end of file counting as no error.
    [[nodiscard]] std::pair<std::span<const std::byte>, Status> Bytes(
        std::span<std::byte> buf) const;
    [[nodiscard]] size_t Size() const;
    void Done() {}

private:
    enum class Kind { None, Data, Fd };
    Kind m_kind = Kind::None;
    std::span<const std::byte> m_view;
    std::vector<std::byte> m_owned;
    int m_fd = -1;
    int64_t m_off = 0;
    size_t m_size = 0;
};

inline ReadResult ReadResultData(std::span<const std::byte> data) {
    return ReadResult::FromView(data);
}
inline ReadResult ReadResultFd(int fd, int64_t off, size_t size) {
    return ReadResult::FromFd(fd, off, size);
}

// Settings of one mount; NewServer keeps and normalises its own copy.
struct MountOptions {
    bool AllowOther = false;
    std::vector<std::string> Options;  // passed to the mount helper unchanged
    int MaxBackground = 0;
    int MaxWrite = 0;      // <0 -> 0, 0 -> 65536, above kMaxKernelWrite -> kMaxKernelWrite
    int MaxReadAhead = 0;  // caps the kernel's read-ahead when not 0
    bool IgnoreSecurityLabels = false;
    bool RememberInodes = false;
    std::string FsName;
    std::string Name;  // becomes subtype=; defaults to the file system's String()
    bool SingleThreaded = false;
    bool DisableXAttrs = false;
    bool Debug = false;
    bool EnableLocks = false;
    bool ExplicitDataCacheControl = false;
    // The file system clears set-user-ID and set-group-ID bits on writes, truncations and
    // owner changes when the request says so; the kernel then stops asking for
    // security.capability before every write.
    bool HandleKillPriv = false;
    // The kernel keeps written data in its page cache and sends it in large page-aligned
    // writes later (at the latest on close, fsync or sync). The file system must then open
    // files readable even for write-only opens and never apply O_APPEND itself.
    bool WritebackCache = false;
    // Requests are served over per-CPU io_uring queues where the kernel offers it (the fuse
    // module's enable_uring), otherwise by reading the device.
    bool IoUring = false;
};

// Real uid and gid of the running process.
[[nodiscard]] Owner CurrentOwner();

// Seconds and nanoseconds for setting a file time; no time gives UTIME_OMIT ((1 << 30) - 2).
[[nodiscard]] timespec UtimeToTimespec(const std::optional<Time>& t);

}  // namespace fuse
