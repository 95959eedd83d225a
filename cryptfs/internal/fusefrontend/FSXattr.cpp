// Extended attributes: stored on the cipher entry under "user.lockerfs." plus the encrypted
// name, with the value encrypted as one content block. Attributes without the prefix are
// never shown through the volume.

#include <fcntl.h>
#include <sys/xattr.h>

#include <cerrno>
#include <string_view>

#include "internal/contentenc/ContentEnc.h"
#include "internal/fusefrontend/FS.h"
#include "internal/fusefrontend/ScopeExit.h"
#include "internal/nametransform/DirIV.h"
#include "internal/nametransform/LongNames.h"
#include "internal/nametransform/NameTransform.h"
#include "internal/syscallcompat/SyscallCompat.h"
#include "internal/tlog/Log.h"

namespace cryptfs::fusefrontend {

namespace sc = syscallcompat;
namespace nt = nametransform;

namespace {

constexpr std::string_view kXattrPrefix = "user.lockerfs.";
// No such flag on Linux, but a request may carry the bit; the system call would refuse it.
constexpr int kXattrNoSecurity = 0x0008;

int filterXattrSetFlags(int flags) {
    return flags & ~kXattrNoSecurity;
}

// Security labels and access-control lists: the volume enforces neither, so it supports
// neither. Reads, sets and removals answer EOPNOTSUPP without touching the disk, as a disk
// mounted without them does; tools such as ls -l then stop asking for the rest of the volume
// instead of paying a round trip per entry and name.
bool isUnenforcedAttribute(std::string_view name) {
    return name.starts_with("security.") || name.starts_with("system.posix_acl_");
}

ByteView asBytes(std::span<const std::byte> v) {
    return {reinterpret_cast<const uint8_t*>(v.data()), v.size()};
}

std::vector<std::byte> toStdBytes(const Bytes& b) {
    const auto* p = reinterpret_cast<const std::byte*>(b.data());
    return {p, p + b.size()};
}

}  // namespace

std::string FS::encryptXattrName(const std::string& name) const {
    return std::string(kXattrPrefix) + m_nameTransform.EncryptName(name, AsBytes(nt::xattrNameIV));
}

cryptfs::Result<std::string> FS::decryptXattrName(const std::string& stored) const {
    if (stored.compare(0, kXattrPrefix.size(), kXattrPrefix) != 0) {
        return {"", cryptfs::Error::Sys(EINVAL)};
    }
    return m_nameTransform.DecryptName(stored.substr(kXattrPrefix.size()),
                                       AsBytes(nt::xattrNameIV));
}

std::vector<std::byte> FS::encryptXattrValue(std::span<const std::byte> value) const {
    if (value.empty()) {
        return {};
    }
    return toStdBytes(m_contentEnc.EncryptBlock(asBytes(value), 0, {}));
}

cryptfs::Result<std::vector<std::byte>> FS::decryptXattrValue(
    const std::vector<std::byte>& stored) const {
    if (stored.empty()) {
        return {{}, {}};
    }
    auto [plain, err] = m_contentEnc.DecryptBlock(asBytes(stored), 0, {});
    if (err.ok()) {
        return {toStdBytes(plain), {}};
    }
    // Values may also have been stored as the Base64 text of such a block.
    const std::string text(reinterpret_cast<const char*>(stored.data()), stored.size());
    auto [decoded, decodeErr] = m_nameTransform.B64DecodeString(text);
    if (decodeErr.failed()) {
        return {{}, err};
    }
    auto [plain2, err2] = m_contentEnc.DecryptBlock(decoded, 0, {});
    if (err2.failed()) {
        return {{}, err2};
    }
    return {toStdBytes(plain2), {}};
}

// Opens the cipher entry for changing its attributes: write-only, or read-only for a directory.
// A symbolic link (the no-follow open answers ELOOP) holds no attributes, as on a local disk:
// changing one is EPERM.
static fuse::Status openForXattrChange(FS& fs, const std::string& path, sc::UniqueFd& fd) {
    auto st = fs.openBackingFile(path, O_WRONLY | O_NONBLOCK, fd);
    if (st.code() == EISDIR) {
        st = fs.openBackingFile(path, O_RDONLY | O_NONBLOCK | O_DIRECTORY, fd);
    }
    return st.code() == ELOOP ? fuse::Status(EPERM) : st;
}

fuse::Status FS::GetXAttr(const std::string& path, const std::string& name,
                          std::vector<std::byte>& value, const fuse::Context&) {
    if (isUnenforcedAttribute(name)) {
        return EOPNOTSUPP;
    }
    const bool remembered = name.starts_with("user.");
    if (remembered && m_absentXattrs.IsAbsent(path, name)) {
        return ENODATA;
    }
    const uint64_t generation = m_absentXattrs.Generation();
    const std::string cName = encryptXattrName(name);
    sc::UniqueFd fd;
    if (auto st = openBackingFile(path, O_RDONLY | O_NONBLOCK, fd); !st.Ok()) {
        // A symbolic link has no attributes; tools such as ls ask every entry.
        return st.code() == ELOOP ? fuse::Status(ENODATA) : st;
    }
    auto stored = sc::Fgetxattr(fd.get(), cName);
    if (!stored.ok()) {
        if (remembered && stored.err == ENODATA) {
            m_absentXattrs.Store(path, name, generation);
        }
        return stored.err;
    }
    auto [plain, err] = decryptXattrValue(stored.value);
    if (err.failed()) {
        tlog::warnLog.Printf("GetXAttr: {}", err);
        return EIO;
    }
    value = std::move(plain);
    return fuse::OK;
}

fuse::Status FS::SetXAttr(const std::string& path, const std::string& name,
                          std::span<const std::byte> value, int flags, const fuse::Context&) {
    if (isUnenforcedAttribute(name)) {
        return EOPNOTSUPP;
    }
    ScopeExit forget([this] { m_absentXattrs.Clear(); });
    const std::string cName = encryptXattrName(name);
    const std::vector<std::byte> stored = encryptXattrValue(value);
    sc::UniqueFd fd;
    if (auto st = openForXattrChange(*this, path, fd); !st.Ok()) {
        return st;
    }
    if (::fsetxattr(fd.get(), cName.c_str(), stored.data(), stored.size(),
                    filterXattrSetFlags(flags)) != 0) {
        return errno;
    }
    return fuse::OK;
}

fuse::Status FS::RemoveXAttr(const std::string& path, const std::string& name,
                             const fuse::Context&) {
    if (isUnenforcedAttribute(name)) {
        return EOPNOTSUPP;
    }
    ScopeExit forget([this] { m_absentXattrs.Clear(); });
    const std::string cName = encryptXattrName(name);
    sc::UniqueFd fd;
    if (auto st = openForXattrChange(*this, path, fd); !st.Ok()) {
        return st;
    }
    if (::fremovexattr(fd.get(), cName.c_str()) != 0) {
        return errno;
    }
    return fuse::OK;
}

fuse::Status FS::ListXAttr(const std::string& path, std::vector<std::string>& names,
                           const fuse::Context&) {
    sc::UniqueFd fd;
    if (auto st = openBackingFile(path, O_RDONLY | O_NONBLOCK, fd); !st.Ok()) {
        if (st.code() == ELOOP) {
            names.clear();
            return fuse::OK;
        }
        return st;
    }
    auto stored = sc::Flistxattr(fd.get());
    if (!stored.ok()) {
        return stored.err;
    }
    std::vector<std::string> plain;
    for (const auto& cName : stored.value) {
        if (cName.compare(0, kXattrPrefix.size(), kXattrPrefix) != 0) {
            continue;
        }
        auto [name, err] = decryptXattrName(cName);
        if (err.failed()) {
            tlog::warnLog.Printf("ListXAttr: invalid xattr name {}: {}", tlog::Quote(cName), err);
            reportMitigatedCorruption(cName);
            continue;
        }
        if (isUnenforcedAttribute(name)) {
            continue;  // stored by an older version; unreachable now
        }
        plain.push_back(std::move(name));
    }
    names = std::move(plain);
    return fuse::OK;
}

}  // namespace cryptfs::fusefrontend
