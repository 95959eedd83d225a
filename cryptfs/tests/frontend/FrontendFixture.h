/*
 * Builds a throwaway encrypted locker for the front-end tests and gives them helpers to look
 * beneath it. Locker makes a cipher folder, then stacks the crypto core, content and name
 * encryption, and finally the file system, each layer built from those before it. Opened cipher
 * files go through a file factory: the default one wraps the bare descriptor, while a test may
 * pass another. The remaining helpers translate plain paths to cipher paths, count removed files
 * still held open, and convert between strings and bytes.
 */
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestDir.h"
#include "fuse/Types.h"
#include "internal/contentenc/ContentEnc.h"
#include "internal/cryptocore/CryptoCore.h"
#include "internal/fusefrontend/FS.h"
#include "internal/nametransform/DirIV.h"
#include "internal/nametransform/LongNames.h"
#include "internal/nametransform/NameTransform.h"
#include "internal/syscallcompat/UniqueFd.h"
#include "nodefs/File.h"

namespace cryptfs::testing {

// How many descriptors of this process still refer to a removed file below `dir`.
inline size_t removedFilesHeldUnder(const std::string& dir) {
    size_t held = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        // A descriptor may close between the listing and the readlink; the error code turns that
        // into a skipped entry instead of an exception.
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
        // Linux appends " (deleted)" to the link target of an unlinked file. The added slash keeps
        // a sibling out: for dir "/t/a", "/t/ab/f (deleted)" does not count.
        if (!ec && target.starts_with(dir + "/") && target.ends_with(" (deleted)")) {
            ++held;
        }
    }
    return held;
}

// Stands in for the encrypted file handle where a test only needs the opened cipher file:
// it keeps the descriptor so the test can look at how it was opened.
class CipherFdFile : public nodefs::DefaultFile {
public:
    explicit CipherFdFile(syscallcompat::UniqueFd fd) : m_fd(std::move(fd)) {}
    // Closes the descriptor at release, even if a test still holds a shared pointer to this
    // object.
    void Release() override { m_fd.reset(); }
    fuse::Status Truncate(uint64_t size) override {
        return ::ftruncate(m_fd.get(), static_cast<off_t>(size)) == 0 ? fuse::OK
                                                                       : fuse::ErrnoStatus();
    }
    [[nodiscard]] int fd() const { return m_fd.get(); }

private:
    syscallcompat::UniqueFd m_fd;
};

inline fusefrontend::FileFactory CipherFdFileFactory() {
    // Ownership of the descriptor moves into the new file object; the attributes and the file
    // system are ignored.
    return [](syscallcompat::UniqueFd fd, const struct stat&, fusefrontend::FS&,
              std::shared_ptr<nodefs::File>& out) {
        out = std::make_shared<CipherFdFile>(std::move(fd));
        return fuse::Status(fuse::OK);
    };
}

// A fresh locker cipher folder with a random volume key and the stack above it, as a mount
// assembles it.
class Locker {
public:
    explicit Locker(fusefrontend::FileFactory newFile = CipherFdFileFactory(),
                    std::chrono::milliseconds dirCacheExpiry = std::chrono::seconds(1)) {
        m_cipherdir = m_dir.path() + "/cipher";
        ::mkdir(m_cipherdir.c_str(), 0700);
        Bytes key = cryptocore::RandBytes(32);
        auto [cc, err] = cryptocore::CryptoCore::New(key, cryptocore::BackendEvpGcm, 128, true,
                                                     false);
        // The local key buffer is wiped as soon as the core has been built from it.
        Memzero(key);
        m_cryptoCore = std::move(cc);
        m_contentEnc = std::make_unique<contentenc::ContentEnc>(*m_cryptoCore,
                                                                contentenc::DefaultBS, false);
        m_nameTransform =
            std::make_unique<nametransform::NameTransform>(*m_cryptoCore->EMECipher(), true, true);
        // The root needs its IV file before names in it can be encrypted, so even an empty locker
        // lists one cipher name. The descriptor closes when the constructor ends.
        syscallcompat::UniqueFd root(::open(m_cipherdir.c_str(), O_RDONLY | O_DIRECTORY));
        (void)nametransform::WriteDirIVAt(root.get());
        fusefrontend::Args args;
        args.Cipherdir = m_cipherdir;
        m_fs = std::make_unique<fusefrontend::FS>(args, *m_contentEnc, *m_nameTransform,
                                                  std::move(newFile), dirCacheExpiry);
    }

    fusefrontend::FS& fs() { return *m_fs; }
    const std::string& cipherdir() const { return m_cipherdir; }
    const nametransform::NameTransform& names() const { return *m_nameTransform; }
    const contentenc::ContentEnc& content() const { return *m_contentEnc; }

    // The cipher path of a plain path, relative to the cipher folder.
    std::string cipherPath(const std::string& plain) {
        auto [p, err] = m_fs->EncryptPath(plain);
        return p;
    }
    std::string cipherAbs(const std::string& plain) { return m_cipherdir + "/" + cipherPath(plain); }

    // Names inside a cipher directory (relative to the cipher folder; "" for the root).
    std::vector<std::string> cipherNames(const std::string& cipherRel = "") const {
        // Not recursive and in no particular order, so sort before comparing several names.
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(
                 cipherRel.empty() ? m_cipherdir : m_cipherdir + "/" + cipherRel)) {
            out.push_back(e.path().filename().string());
        }
        return out;
    }

private:
    // Declaration order matters: members are destroyed in reverse, so the file system goes first,
    // then the layers it was built on, and the folder last.
    TestDir m_dir;
    std::string m_cipherdir;
    std::unique_ptr<cryptocore::CryptoCore> m_cryptoCore;
    std::unique_ptr<contentenc::ContentEnc> m_contentEnc;
    std::unique_ptr<nametransform::NameTransform> m_nameTransform;
    std::unique_ptr<fusefrontend::FS> m_fs;
};

inline fuse::Context TestContext() {
    // Carries the ids of the test process itself, so requests appear to come from the user running
    // it.
    fuse::Context ctx;
    ctx.Uid = ::getuid();
    ctx.Gid = ::getgid();
    ctx.Pid = static_cast<uint32_t>(::getpid());
    return ctx;
}

inline std::vector<std::byte> ToBytes(const std::string& s) {
    const auto* p = reinterpret_cast<const std::byte*>(s.data());
    // The length comes from size(), not a terminator, so zero bytes survive: "a", NUL, "b" gives
    // three bytes.
    return {p, p + s.size()};
}

inline std::string ToString(const std::vector<std::byte>& b) {
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

}  // namespace cryptfs::testing
