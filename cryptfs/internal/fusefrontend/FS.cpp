/*
 * Resolves plain paths to an open cipher directory plus a stored name, and converts whole paths
 * and symbolic link targets both ways. Names are encrypted under the IV of the directory that
 * holds them, so a path has to be worked through component by component with each parent open.
 * openBackingDir does this for plain paths and shares the directory it reaches through the cache,
 * while decryptPathAt has its own walk for stored paths. Failures arrive as cryptfs::Error or
 * errno values, and ErrorStatus turns the former into a status.
 */
#include "internal/fusefrontend/FS.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "internal/contentenc/ContentEnc.h"
#include "internal/fusefrontend/Names.h"
#include "internal/nametransform/DirIV.h"
#include "internal/nametransform/LongNames.h"
#include "internal/nametransform/NameTransform.h"
#include "internal/syscallcompat/SyscallCompat.h"
#include "internal/tlog/Log.h"

namespace cryptfs::fusefrontend {

namespace sc = syscallcompat;

fuse::Status ErrorStatus(const cryptfs::Error& err) {
    if (err.ok()) {
        return fuse::OK;
    }
    if (err.Errno() != 0) {
        return err.Errno();
    }
    return EIO;
}

// m_absentXattrs reads its timeout from m_args, not from args, which has been moved from by then.
// This relies on m_args being declared before it in the class.
FS::FS(Args args, const contentenc::ContentEnc& contentEnc,
       const nametransform::NameTransformer& nameTransform, FileFactory newFile,
       std::chrono::milliseconds dirCacheExpiry)
    : m_args(std::move(args)),
      m_nameTransform(nameTransform),
      m_contentEnc(contentEnc),
      m_newFile(std::move(newFile)),
      m_dirCache(dirCacheExpiry),
      m_absentXattrs(m_args.AbsentXattrTimeout) {
    if (!m_args.Exclude.empty()) {
        tlog::warnLog.Printf("Forward mode does not support -exclude");
    }
}

FS::~FS() = default;

// On a cache hit only the last component is encrypted, with the cached IV. On a miss the walk
// starts at the cipher root: for "a/b/c" it opens the root, a and b, then encrypts "c" under b's
// IV without opening it, so the entry itself need not exist.
fuse::Status FS::openBackingDir(const std::string& relPath, BackingDir& out) {
    const std::string dirRelPath = nametransform::Dir(relPath);
    DirCache::Iv iv{};
    if (DirCache::Fd dirfd = m_dirCache.Lookup(dirRelPath, iv); dirfd.valid()) {
        if (relPath.empty()) {
            out = {std::move(dirfd), "."};
            return fuse::OK;
        }
        auto [cName, err] = m_nameTransform.EncryptAndHashName(LastComponent(relPath), iv);
        if (err.failed()) {
            return ErrorStatus(err);
        }
        out = {std::move(dirfd), std::move(cName)};
        return fuse::OK;
    }
    int rootfd = ::open(m_args.Cipherdir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootfd < 0) {
        return errno;
    }
    sc::UniqueFd cur(rootfd);
    // The root has no stored name and no IV is read for it, so there is nothing to put in the
    // cache here.
    if (relPath.empty()) {
        out = {DirCache::Fd(std::move(cur)), "."};
        return fuse::OK;
    }
    const std::vector<std::string> parts = SplitPath(relPath);
    for (size_t i = 0; i < parts.size(); ++i) {
        auto [ivRead, ivErr] = nametransform::ReadDirIVAt(cur.get());
        if (ivErr.failed()) {
            return ErrorStatus(ivErr);
        }
        auto [cName, err] = m_nameTransform.EncryptAndHashName(parts[i], ivRead);
        if (err.failed()) {
            return ErrorStatus(err);
        }
        if (i + 1 == parts.size()) {
            std::copy(ivRead.begin(), ivRead.end(), iv.begin());
            // The cache and the caller share this one descriptor, so an expiry that clears the
            // slot cannot close it while the caller still uses it.
            DirCache::Fd dirfd(std::move(cur));
            m_dirCache.Store(dirRelPath, dirfd, iv);
            out = {std::move(dirfd), std::move(cName)};
            return fuse::OK;
        }
        auto next = sc::Openat(cur.get(), cName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0);
        if (!next.ok()) {
            return next.err;
        }
        cur = std::move(next.value);
    }
    return EINVAL;  // not reached: parts is never empty for a non-empty path
}

fuse::Status FS::openBackingFile(const std::string& relPath, int flags, sc::UniqueFd& out) {
    BackingDir bd;
    if (auto st = openBackingDir(relPath, bd); !st.Ok()) {
        return st;
    }
    auto fd = sc::Openat(bd.dirfd.get(), bd.cName, flags | O_NOFOLLOW, 0);
    if (!fd.ok()) {
        return fd.err;
    }
    out = std::move(fd.value);
    return fuse::OK;
}

// Resolves every prefix in turn and joins the stored names: "a/b" looks up "a", then "a/b". All
// parents must exist, but the last component need not.
cryptfs::Result<std::string> FS::EncryptPath(const std::string& plainPath) {
    if (plainPath.empty()) {
        return {"", {}};
    }
    std::string cipherPath;
    std::string prefix;
    for (const auto& part : SplitPath(plainPath)) {
        prefix = prefix.empty() ? part : prefix + "/" + part;
        BackingDir bd;
        if (auto st = openBackingDir(prefix, bd); !st.Ok()) {
            return {"", cryptfs::Error::Sys(st.code())};
        }
        cipherPath = cipherPath.empty() ? bd.cName : cipherPath + "/" + bd.cName;
    }
    tlog::debugLog.Printf("encryptPath '{}' -> '{}'", plainPath, cipherPath);
    return {cipherPath, {}};
}

cryptfs::Result<std::string> FS::DecryptPath(const std::string& cipherPath) {
    BackingDir bd;
    if (auto st = openBackingDir("", bd); !st.Ok()) {
        return {"", cryptfs::Error::Sys(st.code())};
    }
    // The descriptor is only lent, so bd has to live until the call returns.
    return decryptPathAt(bd.dirfd.get(), cipherPath);
}

// Reads the IV of the current directory, decrypts one component with it, then descends. The last
// component is never opened, so it may be something other than a directory.
cryptfs::Result<std::string> FS::decryptPathAt(int dirfd, const std::string& cipherPath) {
    if (cipherPath.empty()) {
        return {"", {}};
    }
    const std::vector<std::string> parts = SplitPath(cipherPath);
    std::string plainPath;
    sc::UniqueFd owned;  // the directory opened for the current component, when not dirfd
    int cur = dirfd;
    for (size_t i = 0; i < parts.size(); ++i) {
        auto [iv, ivErr] = nametransform::ReadDirIVAt(cur);
        if (ivErr.failed()) {
            tlog::warnLog.Printf("ReadDirIV: {}", ivErr);
            return {"", ivErr};
        }
        std::string cName = parts[i];
        if (nametransform::IsLongContent(cName)) {
            auto [longName, err] = readLongName(cur, cName);
            if (err.failed()) {
                tlog::warnLog.Printf("ReadLongName: {}", err);
                return {"", err};
            }
            cName = longName;
        }
        auto [name, err] = m_nameTransform.DecryptName(cName, iv);
        if (err.failed()) {
            tlog::warnLog.Printf("DecryptName: {}", err);
            return {"", err};
        }
        plainPath = plainPath.empty() ? name : plainPath + "/" + name;
        if (i + 1 < parts.size()) {
            // Opens the name as stored on disk; for a long name, cName now holds the content of
            // its name file instead.
            auto next = sc::Openat(cur, parts[i], O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0);
            if (!next.ok()) {
                return {"", cryptfs::Error::Sys(next.err)};
            }
            owned = std::move(next.value);
            // cur is a plain number borrowed from owned, so it must be refreshed whenever owned is
            // replaced.
            cur = owned.get();
        }
    }
    return {plainPath, {}};
}

cryptfs::Result<std::string> FS::readLongName(int dirfd, const std::string& longName) const {
    auto [content, err] = nametransform::ReadLongNameAt(dirfd, longName);
    if (err.failed()) {
        return {"", err};
    }
    // A name file copied or planted beside another entry would list that entry twice.
    if (m_nameTransform.HashLongName(content) != longName) {
        return {"",
                cryptfs::Error::Text("ReadLongName: content does not match the hash in the name")};
    }
    return {std::move(content), {}};
}

fuse::Status FS::createUnderName(int dirfd, const std::string& cName, const std::string& path,
                                 const std::function<int()>& create) {
    const bool isLong = nametransform::IsLongContent(cName);
    if (isLong) {
        // Written before the entry, so that a long-named entry does not appear without the file
        // that its name is read from.
        if (auto err = m_nameTransform.WriteLongNameAt(dirfd, cName, path); err.failed()) {
            return ErrorStatus(err);
        }
    }
    // create must return 0 or an errno value, since its result becomes the status. A failed
    // cleanup below is ignored so that the caller still sees this first error.
    int err = create();
    if (err != 0 && isLong) {
        (void)nametransform::DeleteLongNameAt(dirfd, cName);
    }
    return err;
}

// A null result stands for no requested owner, leaving new entries with the user that runs the
// file system.
const fuse::Context* FS::ownerContext(const fuse::Context& ctx) const {
    return m_args.PreserveOwner ? &ctx : nullptr;
}

std::string FS::encryptSymlinkTarget(const std::string& target) const {
    if (target.empty()) {
        return "";
    }
    // The target is encrypted as a single block with number 0 and an empty file ID.
    // decryptSymlinkTarget must pass the same two values.
    const Bytes block = m_contentEnc.EncryptBlock(AsBytes(target), 0, {});
    return m_nameTransform.B64EncodeToString(block);
}

cryptfs::Result<std::string> FS::decryptSymlinkTarget(const std::string& stored) const {
    // Mirrors the encrypting side, which stores an empty target as empty text without any block.
    if (stored.empty()) {
        return {"", {}};
    }
    auto [raw, err] = m_nameTransform.B64DecodeString(stored);
    if (err.failed()) {
        return {"", err};
    }
    auto [plain, decErr] = m_contentEnc.DecryptBlock(raw, 0, {});
    if (decErr.failed()) {
        return {"", decErr};
    }
    return {std::string(plain.begin(), plain.end()), {}};
}

void FS::reportMitigatedCorruption(const std::string& /*item*/) {
    // No corruption queue is attached in this system; the caller has already logged the item.
}

}  // namespace cryptfs::fusefrontend
