#include "fuse/Types.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "fuse/Log.h"

namespace fuse {

void CancelSignal::Fire() {
    {
        std::lock_guard lock(m_mutex);
        m_fired.store(true, std::memory_order_release);
    }
    m_cv.notify_all();
}

bool CancelSignal::WaitFor(std::chrono::nanoseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, timeout, [this] { return Fired(); });
}

std::error_code Context::Err() const {
    if (Cancel != nullptr && Cancel->Fired()) {
        return std::make_error_code(std::errc::operation_canceled);
    }
    return {};
}

std::string DirEntry::String() const {
    return fmt::format("{:o}: {} ino={}", Mode, Quote(Name), Ino);
}

namespace {

// Entry head of a directory reply.
struct Dirent {
    uint64_t Ino;
    uint64_t Off;
    uint32_t NameLen;
    uint32_t Typ;
};
static_assert(sizeof(Dirent) == 24);

constexpr uint64_t kUnknownIno = 0xffffffff;

}  // namespace

DirEntryList::DirEntryList(std::span<std::byte> storage, uint64_t offset)
    : m_storage(storage), m_offset(offset) {}

bool DirEntryList::Add(size_t prefix, std::string_view name, uint64_t ino, uint32_t mode) {
    const size_t padding = (8 - name.size() % 8) % 8;
    const size_t newLen = m_len + prefix + sizeof(Dirent) + name.size() + padding;
    if (newLen > m_storage.size()) {
        return false;
    }
    std::byte* p = m_storage.data() + m_len + prefix;
    Dirent head{ino == 0 ? kUnknownIno : ino, m_offset + 1, static_cast<uint32_t>(name.size()),
                (mode & 0xF000) >> 12};
    std::memcpy(p, &head, sizeof head);
    if (!name.empty()) {
        std::memcpy(p + sizeof head, name.data(), name.size());
    }
    std::memset(p + sizeof head + name.size(), 0, padding);
    m_len = newLen;
    m_offset = head.Off;
    return true;
}

EntryOut* DirEntryList::AddDirLookupEntry(const DirEntry& e) {
    const size_t at = m_len;
    if (!Add(sizeof(EntryOut), e.Name, e.Ino, e.Mode)) {
        return nullptr;
    }
    auto* out = new (m_storage.data() + at) EntryOut{};
    return out;
}

ReadResult ReadResult::FromView(std::span<const std::byte> data) {
    ReadResult r;
    r.m_kind = Kind::Data;
    r.m_view = data;
    return r;
}

ReadResult ReadResult::FromBytes(std::vector<std::byte> data) {
    ReadResult r;
    r.m_kind = Kind::Data;
    r.m_owned = std::move(data);
    r.m_view = r.m_owned;
    return r;
}

ReadResult ReadResult::FromFd(int fd, int64_t off, size_t size) {
    ReadResult r;
    r.m_kind = Kind::Fd;
    r.m_fd = fd;
    r.m_off = off;
    r.m_size = size;
    return r;
}

std::pair<std::span<const std::byte>, Status> ReadResult::Bytes(std::span<std::byte> buf) const {
    switch (m_kind) {
        case Kind::None: return {{}, OK};
        case Kind::Data:
            // Owned bytes live in m_owned; a moved-from view would dangle, so re-derive it.
            return {m_owned.empty() ? m_view : std::span<const std::byte>(m_owned), OK};
        case Kind::Fd: {
            const size_t want = std::min(m_size, buf.size());
            ssize_t n;
            do {
                n = pread(m_fd, buf.data(), want, m_off);
            } while (n < 0 && errno == EINTR);
            if (n < 0) {
                return {{}, Status(errno)};
            }
            return {buf.first(static_cast<size_t>(n)), OK};
        }
    }
    return {{}, OK};
}

size_t ReadResult::Size() const {
    switch (m_kind) {
        case Kind::None: return 0;
        case Kind::Data: return m_owned.empty() ? m_view.size() : m_owned.size();
        case Kind::Fd: return m_size;
    }
    return 0;
}

Owner CurrentOwner() { return Owner{getuid(), getgid()}; }

timespec UtimeToTimespec(const std::optional<Time>& t) {
    if (!t) {
        return timespec{0, (1L << 30) - 2};
    }
    const auto ns = t->time_since_epoch().count();
    int64_t sec = ns / 1'000'000'000;
    int64_t rem = ns % 1'000'000'000;
    if (rem < 0) {
        rem += 1'000'000'000;
        --sec;
    }
    return timespec{static_cast<time_t>(sec), static_cast<long>(rem)};
}

}  // namespace fuse
