#pragma once

#include <sys/stat.h>

#include <array>
#include <chrono>
#include <span>
#include <atomic>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "fuse/Status.h"
#include "fuse/Types.h"
#include "internal/cryptocore/Error.h"
#include "internal/fusefrontend/AbsentXattrCache.h"
#include "internal/fusefrontend/Args.h"
#include "internal/fusefrontend/DirCache.h"
#include "internal/fusefrontend/LateClose.h"
#include "internal/syscallcompat/UniqueFd.h"
#include "nodefs/File.h"
#include "pathfs/FileSystem.h"

namespace cryptfs::contentenc {
class ContentEnc;
}
namespace cryptfs::nametransform {
class NameTransformer;
}

namespace cryptfs::fusefrontend {

class FS;

// Wraps an opened cipher file into the encrypted file handle. The handle takes the
// descriptor; on failure it closes it and answers the status.
// `st` is the descriptor's status, read once by the caller.
using FileFactory = std::function<fuse::Status(syscallcompat::UniqueFd fd, const struct stat& st,
                                               FS& fs, std::shared_ptr<nodefs::File>& out)>;

// The file system of one mounted locker as the path layer sees it: every plain relative path
// is answered on the cipher directory with descriptor-relative calls that never follow a
// symbolic link inside it. Thread-safe; one per mount. The content encryption and the name
// transform are owned by the mount and must outlive the FS.
class FS : public pathfs::DefaultFileSystem {
public:
    FS(Args args, const contentenc::ContentEnc& contentEnc,
       const nametransform::NameTransformer& nameTransform, FileFactory newFile,
       std::chrono::milliseconds dirCacheExpiry = std::chrono::seconds(1));
    ~FS() override;

    // Attributes, open and create.
    fuse::Status GetAttr(const std::string& path, fuse::Attr& out,
                         const fuse::Context& ctx) override;
    fuse::Status Open(const std::string& path, uint32_t flags,
                      std::shared_ptr<nodefs::File>& file, const fuse::Context& ctx) override;
    fuse::Status Create(const std::string& path, uint32_t flags, uint32_t mode,
                        std::shared_ptr<nodefs::File>& file, const fuse::Context& ctx) override;
    fuse::Status Chmod(const std::string& path, uint32_t mode, const fuse::Context& ctx) override;
    fuse::Status Chown(const std::string& path, uint32_t uid, uint32_t gid,
                       const fuse::Context& ctx) override;
    fuse::Status Mknod(const std::string& path, uint32_t mode, uint32_t dev,
                       const fuse::Context& ctx) override;
    fuse::Status Truncate(const std::string& path, uint64_t size,
                          const fuse::Context& ctx) override;
    fuse::Status Utimens(const std::string& path, const std::optional<fuse::Time>& atime,
                         const std::optional<fuse::Time>& mtime,
                         const fuse::Context& ctx) override;
    fuse::Status Access(const std::string& path, uint32_t mode, const fuse::Context& ctx) override;
    std::optional<fuse::StatfsOut> StatFs(const std::string& path) override;

    // Directories.
    fuse::Status Mkdir(const std::string& path, uint32_t mode, const fuse::Context& ctx) override;
    fuse::Status Rmdir(const std::string& path, const fuse::Context& ctx) override;
    fuse::Status OpenDir(const std::string& path, std::vector<fuse::DirEntry>& entries,
                         const fuse::Context& ctx) override;

    // Links, renames and symbolic links.
    fuse::Status Readlink(const std::string& path, std::string& target,
                          const fuse::Context& ctx) override;
    fuse::Status Symlink(const std::string& target, const std::string& linkPath,
                         const fuse::Context& ctx) override;
    fuse::Status Unlink(const std::string& path, const fuse::Context& ctx) override;
    fuse::Status Link(const std::string& oldPath, const std::string& newPath,
                      const fuse::Context& ctx) override;
    fuse::Status Rename(const std::string& oldPath, const std::string& newPath, uint32_t flags,
                        const fuse::Context& ctx) override;

    // Extended attributes.
    fuse::Status GetXAttr(const std::string& path, const std::string& name,
                          std::vector<std::byte>& value, const fuse::Context& ctx) override;
    fuse::Status SetXAttr(const std::string& path, const std::string& name,
                          std::span<const std::byte> value, int flags,
                          const fuse::Context& ctx) override;
    fuse::Status RemoveXAttr(const std::string& path, const std::string& name,
                             const fuse::Context& ctx) override;
    fuse::Status ListXAttr(const std::string& path, std::vector<std::string>& names,
                           const fuse::Context& ctx) override;

    // Plain path <-> cipher path, for the control socket.
    cryptfs::Result<std::string> EncryptPath(const std::string& plainPath);
    cryptfs::Result<std::string> DecryptPath(const std::string& cipherPath);

    // Reports a corrupt item that an operation skipped (a stored name, or an inode number).
    void reportMitigatedCorruption(const std::string& item);

    [[nodiscard]] const Args& args() const { return m_args; }
    [[nodiscard]] const contentenc::ContentEnc& contentEnc() const { return m_contentEnc; }
    // The plain attributes of a cipher regular file of the given status: plain size, forced
    // owner.
    [[nodiscard]] fuse::Attr regularFileAttr(const struct stat& st) const;

    // Set by the idle monitor's checks: compare-and-swap from 1 to 0.
    std::atomic<uint32_t> AccessedSinceLastCheck{0};

    // The cipher directory holding the last component of relPath and that component's stored
    // name ("." for the root). The directory is not checked for the entry's existence.
    struct BackingDir {
        DirCache::Fd dirfd;
        std::string cName;
    };
    fuse::Status openBackingDir(const std::string& relPath, BackingDir& out);
    // The cipher entry itself, opened with flags plus O_NOFOLLOW.
    fuse::Status openBackingFile(const std::string& relPath, int flags,
                                 syscallcompat::UniqueFd& out);

    // The stored text of a symbolic link target and back.
    std::string encryptSymlinkTarget(const std::string& target) const;
    cryptfs::Result<std::string> decryptSymlinkTarget(const std::string& stored) const;

    DirCache& dirCache() { return m_dirCache; }

private:
    cryptfs::Result<std::string> decryptPathAt(int dirfd, const std::string& cipherPath);
    // The encrypted name kept in longName's name file, refused unless it hashes to longName.
    cryptfs::Result<std::string> readLongName(int dirfd, const std::string& longName) const;
    // Creates an entry under cName with create(); when cName is a long name its name file is
    // written first and removed again if the creation fails.
    fuse::Status createUnderName(int dirfd, const std::string& cName, const std::string& path,
                                 const std::function<int()>& create);
    fuse::Status mkdirWithIv(int dirfd, const std::string& cName, mode_t mode,
                             const fuse::Context* owner);
    // Removes a staged directory and its IV; 0 or the errno.
    int removeStagedDir(int dirfd, const std::string& name);
    fuse::Status openWriteOnlyFile(int dirfd, const std::string& cName, int newFlags,
                                   uint32_t origFlags, std::shared_lock<std::shared_mutex>& hold,
                                   std::shared_ptr<nodefs::File>& file);
    // Hands an opened cipher file to the handle factory; a requested O_TRUNC is applied
    // through the handle. `created`: the file's status right after its creation, which the
    // create reply's entry is made from.
    fuse::Status wrapOpened(syscallcompat::UniqueFd fd, const struct stat& st, uint32_t flags,
                            std::shared_ptr<nodefs::File>& file, bool created = false);
    const fuse::Context* ownerContext(const fuse::Context& ctx) const;

    std::string encryptXattrName(const std::string& name) const;
    cryptfs::Result<std::string> decryptXattrName(const std::string& stored) const;
    std::vector<std::byte> encryptXattrValue(std::span<const std::byte> value) const;
    cryptfs::Result<std::vector<std::byte>> decryptXattrValue(
        const std::vector<std::byte>& stored) const;

    Args m_args;
    std::shared_mutex m_dirIVLock;
    const nametransform::NameTransformer& m_nameTransform;
    const contentenc::ContentEnc& m_contentEnc;
    std::shared_mutex m_openWriteOnlyLock;
    FileFactory m_newFile;
    DirCache m_dirCache;
    AbsentXattrCache m_absentXattrs;
    LateClose m_lateClose;
};

// The status of a file-format error: its errno when it carries one, else EIO (a damaged IV
// file or header is an I/O error, never "not implemented").
fuse::Status ErrorStatus(const cryptfs::Error& err);

}  // namespace cryptfs::fusefrontend
