// What only the encrypted front end does: the cipher folder's layout, stored names, targets
// and attribute values, and its answers to damaged cipher folders.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "FrontendFixture.h"
#include "internal/fusefrontend/LateClose.h"
#include "internal/fusefrontend/OpenFlags.h"
#include "internal/nametransform/NameTransform.h"
#include "internal/tlog/Log.h"

namespace cryptfs::testing {
namespace {

using fuse::OK;
namespace fs = std::filesystem;

// Reads the whole file as raw bytes, zeros and newlines included. A file that cannot be opened
// gives an empty string rather than an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed at the end of this statement, and the
// caller can read or stat the file at once. An existing file is cut first, and a failed write is
// not reported.
void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Collects the warnings logged while it lives.
class WarnCapture {
public:
    // Points the shared warning log at a file in a folder of its own. The log has one output for
    // the whole process, so two captures must not overlap: the end of either one sends the log
    // back to descriptor 2.
    WarnCapture() {
        m_fd = ::open(m_file.c_str(), O_CREAT | O_RDWR | O_TRUNC, 0600);
        tlog::warnLog.SetOutput(m_fd);
    }
    ~WarnCapture() {
        // The log has to leave m_fd before the descriptor is closed, or a later warning would go
        // to a closed or reused number.
        tlog::warnLog.SetOutput(2);
        ::close(m_fd);
    }
    // Reads through the path and not through m_fd, so the write offset of the log stays where it
    // is and the text can be taken more than once.
    std::string text() const { return readFile(m_file); }

private:
    // Must stay declared before m_file, whose initializer builds its path from this folder.
    // Members are initialized in the order of their declaration.
    TestDir m_dir;
    std::string m_file = m_dir / "warn.log";
    int m_fd;
};

// Gives each test a fresh Locker and a caller context, plus short forms of the calls that tests
// need for their setup. Tests act on the plain side through fs() and look at, or damage, the
// cipher side through the paths that m_locker returns.
class EncryptedFs : public ::testing::Test {
protected:
    // Shares its name with the namespace alias fs. In a test body "fs()" calls this method, while
    // "fs::" still finds the alias, because the lookup of a name before "::" skips functions.
    fusefrontend::FS& fs() { return m_locker.fs(); }
    // Creates an empty file and releases its handle. A failed ASSERT leaves only this helper,
    // before f is dereferenced; the calling test runs on with the failure recorded.
    void create(const std::string& path, uint32_t mode = 0644) {
        std::shared_ptr<nodefs::File> f;
        ASSERT_EQ(fs().Create(path, O_WRONLY | O_CREAT, mode, f, m_ctx), OK) << path;
        f->Release();
    }
    // Sorts the names, because the order of directory entries is not fixed, so tests can compare
    // whole vectors. The names are replaced on failure too, and the status goes to the caller
    // unchecked, so that tests can expect errors.
    fuse::Status list(const std::string& path, std::vector<std::string>& names) {
        std::vector<fuse::DirEntry> entries;
        auto st = fs().OpenDir(path, entries, m_ctx);
        names.clear();
        for (const auto& e : entries) {
            names.push_back(e.Name);
        }
        std::sort(names.begin(), names.end());
        return st;
    }
    // Counts just the ".name" companions. A long name takes two entries in the cipher folder,
    // "cofferix.longname." plus a hash and the same with ".name" appended; requiring both prefix
    // and suffix leaves out the entry itself.
    size_t countNameFiles(const std::string& cipherRel = "") {
        auto names = m_locker.cipherNames(cipherRel);
        return std::count_if(names.begin(), names.end(), [](const std::string& n) {
            return n.starts_with("cofferix.longname.") && n.ends_with(".name");
        });
    }

    Locker m_locker;
    fuse::Context m_ctx = TestContext();
};

TEST_F(EncryptedFs, CipherFolderHoldsOnlyEncryptedNamesAndIvFiles) {
    ASSERT_EQ(fs().Mkdir("Documents", 0755, m_ctx), OK);
    create("Documents/report.txt");
    auto root = m_locker.cipherNames();
    // One entry is the encrypted folder and the other the IV file of the root, so nothing else may
    // have been written beside them.
    ASSERT_EQ(root.size(), 2u);
    EXPECT_EQ(std::count(root.begin(), root.end(), "_locker.diriv"), 1);
    for (const auto& n : root) {
        EXPECT_EQ(n.find("Documents"), std::string::npos);
    }
    const std::string dir = m_locker.cipherPath("Documents");
    // The new folder has an IV file of its own, 16 bytes long. It is what makes equal names in two
    // folders encrypt differently.
    EXPECT_EQ(fs::file_size(m_locker.cipherdir() + "/" + dir + "/_locker.diriv"), 16u);
    for (const auto& n : m_locker.cipherNames(dir)) {
        EXPECT_EQ(n.find("report"), std::string::npos);
    }
    // The same name encrypts differently in another directory (another IV).
    ASSERT_EQ(fs().Mkdir("Other", 0755, m_ctx), OK);
    // Only the last path components are compared below, since the encrypted parent folders differ
    // anyway and would hide equal file names.
    create("Other/report.txt");
    EXPECT_NE(fs::path(m_locker.cipherPath("Other/report.txt")).filename(),
              fs::path(m_locker.cipherPath("Documents/report.txt")).filename());
}

TEST_F(EncryptedFs, ListingHidesIvFileConfigAndNameFiles) {
    // Four kinds of entry now lie in the cipher root: IV file, config, the two encrypted files and
    // the name file of the long one. Only the two files may come out of the listing.
    writeFile(m_locker.cipherdir() + "/_locker.config", "{}");
    create(std::string(200, 'a'));
    create("b");
    std::vector<std::string> names;
    ASSERT_EQ(list("", names), OK);
    EXPECT_EQ(names, (std::vector<std::string>{std::string(200, 'a'), "b"}));
}

TEST_F(EncryptedFs, BackingDirOfRootAndOfMissingEntries) {
    fusefrontend::FS::BackingDir bd;
    ASSERT_EQ(fs().openBackingDir("", bd), OK);
    // The root has no parent inside the volume, so it is answered as "." relative to its own
    // descriptor. Comparing inode numbers proves that the descriptor is the cipher folder itself.
    EXPECT_EQ(bd.cName, ".");
    struct stat a {
    }, b{};
    ASSERT_EQ(::fstat(bd.dirfd.get(), &a), 0);
    ASSERT_EQ(::stat(m_locker.cipherdir().c_str(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);

    ASSERT_EQ(fs().Mkdir("a", 0755, m_ctx), OK);
    // Only the parent has to exist. The last component is encrypted but not looked up, which a
    // call that creates an entry depends on.
    ASSERT_EQ(fs().openBackingDir("a/missing", bd), OK);
    ASSERT_EQ(::fstat(bd.dirfd.get(), &a), 0);
    ASSERT_EQ(::stat(m_locker.cipherAbs("a").c_str(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_FALSE(bd.cName.empty());
    // The name must come back encrypted, ready for use relative to bd.dirfd.
    EXPECT_NE(bd.cName, "missing");
}

TEST_F(EncryptedFs, EncryptAndDecryptPathRoundTrip) {
    // 190 bytes are too long to be stored directly once encrypted, so the path goes through a
    // hashed entry. A hash cannot be reversed: decrypting that component needs its name file.
    const std::string longDir(190, 'L');
    ASSERT_EQ(fs().Mkdir(longDir, 0755, m_ctx), OK);
    ASSERT_EQ(fs().Mkdir(longDir + "/sub", 0755, m_ctx), OK);
    auto [cipher, err] = fs().EncryptPath(longDir + "/sub");
    ASSERT_TRUE(err.ok());
    // Shows that the result is the path really used on disk and not just a string that decrypts
    // again.
    EXPECT_TRUE(fs::is_directory(m_locker.cipherdir() + "/" + cipher));
    auto [plain, err2] = fs().DecryptPath(cipher);
    ASSERT_TRUE(err2.ok());
    EXPECT_EQ(plain, longDir + "/sub");
    EXPECT_EQ(fs().EncryptPath("").value, "");
    EXPECT_EQ(fs().DecryptPath("").value, "");
}

TEST_F(EncryptedFs, RenamedDirectoryIsNotServedFromTheCache) {
    ASSERT_EQ(fs().Mkdir("a", 0755, m_ctx), OK);
    create("a/f");
    fuse::Attr attr;
    ASSERT_EQ(fs().GetAttr("a/f", attr, m_ctx), OK);  // caches "a"
    ASSERT_EQ(fs().Rename("a", "b", 0, m_ctx), OK);
    // The new "a" has another IV and holds no "f". If the cache still led "a" to the renamed
    // folder, the next lookup would find the old file and return OK instead of ENOENT.
    ASSERT_EQ(fs().Mkdir("a", 0755, m_ctx), OK);
    EXPECT_EQ(fs().GetAttr("a/f", attr, m_ctx), ENOENT);
    EXPECT_EQ(fs().GetAttr("b/f", attr, m_ctx), OK);
}

TEST_F(EncryptedFs, LinkToAMissingTargetCountsAsAccessible) {
    ASSERT_EQ(fs().Symlink("missing", "l", m_ctx), OK);
    // The stored target is encrypted and nothing by that name exists, so a check that followed the
    // link would end in ENOENT. The answer has to be about the link itself.
    EXPECT_EQ(fs().Access("l", W_OK | X_OK, m_ctx), OK);
}

// The process umask stays as it is; created entries still get exactly the requested mode
// (the kernel has applied the caller's umask already).
TEST_F(EncryptedFs, CreatedEntriesKeepTheRequestedModeUnderAProcessUmask) {
    // With this umask a plain open would turn 0666 into 0600, so the modes checked below show that
    // the umask took no part. Until it is put back the checks are EXPECT and not ASSERT: an early
    // return would leave 077 in force for the tests that follow.
    const mode_t old = ::umask(077);
    std::shared_ptr<nodefs::File> f;
    EXPECT_EQ(fs().Create("f", O_WRONLY | O_CREAT, 0666, f, m_ctx), OK);
    if (f) {
        f->Release();
    }
    // The set-group-ID bit is requested as well, since mkdir and chmod can treat it differently
    // from the nine permission bits.
    EXPECT_EQ(fs().Mkdir("d", 02775, m_ctx), OK);
    EXPECT_EQ(fs().Mknod("p", S_IFIFO | 0664, 0, m_ctx), OK);
    ::umask(old);
    EXPECT_EQ(fs::status(m_locker.cipherAbs("f")).permissions(), fs::perms(0666));
    EXPECT_EQ(fs::status(m_locker.cipherAbs("p")).permissions(), fs::perms(0664));
    struct stat st {};
    // Uses stat and the mask 07777 so that the set-group-ID bit is compared along with the
    // permissions.
    ASSERT_EQ(::stat(m_locker.cipherAbs("d").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 02775u);
    // The create reply's entry comes with the handle, as the cipher file now stands.
    auto* wf = dynamic_cast<nodefs::WithFlags*>(f.get());
    // Release ends the use of the file, but f still owns the handle object, so the attributes it
    // carries can be read here.
    ASSERT_NE(wf, nullptr);
    ASSERT_TRUE(wf->CreatedAttr.has_value());
    ASSERT_EQ(::stat(m_locker.cipherAbs("f").c_str(), &st), 0);
    // Mode carries the file type along with the permissions, as st_mode does.
    EXPECT_EQ(wf->CreatedAttr->Mode, static_cast<uint32_t>(S_IFREG | 0666));
    EXPECT_EQ(wf->CreatedAttr->Ino, st.st_ino);
    EXPECT_EQ(wf->CreatedAttr->Size, 0u);
}

TEST_F(EncryptedFs, GetAttrReportsPlainSizes) {
    create("f");
    // Grows the cipher file with zero bytes that no key ever produced. GetAttr works from the size
    // alone: 4128 is one block of 4096 plus 32 bytes of overhead, and the other 18 bytes hold no
    // content, which leaves 4096.
    ASSERT_EQ(::truncate(m_locker.cipherAbs("f").c_str(), 18 + 4128), 0);
    fuse::Attr attr;
    ASSERT_EQ(fs().GetAttr("f", attr, m_ctx), OK);
    EXPECT_EQ(attr.Size, 4096u);
    ASSERT_EQ(fs().Symlink("abc", "l", m_ctx), OK);
    ASSERT_EQ(fs().GetAttr("l", attr, m_ctx), OK);
    // The length of the plain target, as lstat gives it on a local disk. The stored text is
    // longer: 3 + 32 = 35 bytes, or 47 Base64 characters.
    EXPECT_EQ(attr.Size, 3u);
}

TEST_F(EncryptedFs, SymlinkTargetsAreStoredEncrypted) {
    ASSERT_EQ(fs().Symlink("secret/target", "l1", m_ctx), OK);
    ASSERT_EQ(fs().Symlink("secret/target", "l2", m_ctx), OK);
    // Read straight from the cipher folder, past the front end, to see what is stored.
    auto s1 = fs::read_symlink(m_locker.cipherAbs("l1")).string();
    auto s2 = fs::read_symlink(m_locker.cipherAbs("l2")).string();
    EXPECT_EQ(s1.find("secret"), std::string::npos);
    EXPECT_NE(s1, s2);  // fresh nonce every time
    // 13 bytes plus 32 bytes of block overhead, unpadded Base64.
    EXPECT_EQ(s1.size(), 60u);

    ASSERT_EQ(fs().Symlink("", "empty", m_ctx), ENOENT) << "Linux has no empty link targets";
}

TEST_F(EncryptedFs, DamagedSymlinkTargetIsEIOAndSizeZero) {
    ASSERT_EQ(fs().Symlink("target", "l", m_ctx), OK);
    const std::string cipher = m_locker.cipherAbs("l");
    auto stored = fs::read_symlink(cipher).string();
    // Swaps one character for another that is valid in Base64, so the text still decodes and the
    // failure comes from decryption, not from parsing.
    stored[5] = stored[5] == 'A' ? 'B' : 'A';
    // The target of a link cannot be edited in place, so the link is removed and made again with
    // the changed text.
    fs::remove(cipher);
    fs::create_symlink(stored, cipher);
    std::string target;
    WarnCapture warn;
    EXPECT_EQ(fs().Readlink("l", target, m_ctx), EIO);
    EXPECT_NE(warn.text().find("decrypting target failed"), std::string::npos);
    fuse::Attr attr;
    // The link must still be visible although its target is unreadable, or it could not be listed
    // or removed. Its size falls back to 0.
    ASSERT_EQ(fs().GetAttr("l", attr, m_ctx), OK);
    EXPECT_EQ(attr.Size, 0u);
}

TEST_F(EncryptedFs, XattrsAreStoredUnderEncryptedNamesWithEncryptedValues) {
    create("f");
    ASSERT_EQ(fs().SetXAttr("f", "user.comment", ToBytes("hello"), 0, m_ctx), OK);
    const std::string cipher = m_locker.cipherAbs("f");
    char names[4096];
    ssize_t n = ::listxattr(cipher.c_str(), names, sizeof names);
    ASSERT_GT(n, 0);
    // listxattr returns names that each end in a zero byte, so building a string from the buffer
    // takes the first name alone.
    const std::string stored(names);
    EXPECT_TRUE(stored.starts_with("user.lockerfs.")) << stored;
    EXPECT_EQ(stored.find("comment"), std::string::npos);
    // With no buffer the call returns just the size of the value. The 5 bytes of "hello" grow by
    // the 32 bytes of overhead, stored raw and not as Base64.
    EXPECT_EQ(::getxattr(cipher.c_str(), stored.c_str(), nullptr, 0), 5 + 32);

    // Attributes without the prefix stay invisible.
    ASSERT_EQ(::setxattr(cipher.c_str(), "user.plain", "x", 1, 0), 0);
    std::vector<std::string> list;
    ASSERT_EQ(fs().ListXAttr("f", list, m_ctx), OK);
    EXPECT_EQ(list, std::vector<std::string>{"user.comment"});
    std::vector<std::byte> value;
    // A name asked for is encrypted and prefixed before the lookup, so an attribute stored under
    // its bare name cannot be reached even by someone who knows it.
    EXPECT_EQ(fs().GetXAttr("f", "user.plain", value, m_ctx), ENODATA);
}

// A remembered absence never hides an attribute that a change through the volume brought:
// a set on the same path, a set through another hard link, a rename onto the path.
TEST_F(EncryptedFs, RememberedAbsentXattrsYieldToChanges) {
    // One way of giving "p" the attribute after its absence was remembered. The name only labels
    // failures.
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"set", [this] {
             ASSERT_EQ(fs().SetXAttr("p", "user.k", ToBytes("v"), 0, m_ctx), OK);
         }},
        {"setThroughLink", [this] {
             ASSERT_EQ(fs().SetXAttr("other", "user.k", ToBytes("v"), 0, m_ctx), OK);
         }},
        {"renameOnto", [this] {
             // Here "p" becomes another file altogether, so an absence remembered for the path "p"
             // would speak of a file that is no longer there.
             create("src");
             ASSERT_EQ(fs().SetXAttr("src", "user.k", ToBytes("v"), 0, m_ctx), OK);
             ASSERT_EQ(fs().Rename("src", "p", 0, m_ctx), OK);
         }},
        {"linkOnto", [this] {
             create("src");
             ASSERT_EQ(fs().SetXAttr("src", "user.k", ToBytes("v"), 0, m_ctx), OK);
             // The name must be free first, as a hard link does not replace an existing entry. The
             // unlink and the link both change what "p" stands for.
             ASSERT_EQ(fs().Unlink("p", m_ctx), OK);
             ASSERT_EQ(fs().Link("src", "p", m_ctx), OK);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left. Results are ignored because not every case makes
        // "src" and the first round finds none of the three.
        for (const char* p : {"p", "other", "src"}) {
            (void)fs().Unlink(p, m_ctx);
        }
        create("p");
        // Both names now lead to one file. A set through "other" changes the attributes of "p"
        // without naming "p", so dropping just the path that was set would not be enough.
        ASSERT_EQ(fs().Link("p", "other", m_ctx), OK);
        std::vector<std::byte> value;
        ASSERT_EQ(fs().GetXAttr("p", "user.k", value, m_ctx), ENODATA);
        ASSERT_EQ(fs().GetXAttr("p", "user.k", value, m_ctx), ENODATA);  // now remembered
        c.change();
        // A failed ASSERT inside change() leaves only its lambda, but the attribute is then absent
        // and this check ends the test.
        ASSERT_EQ(fs().GetXAttr("p", "user.k", value, m_ctx), OK);
        EXPECT_EQ(ToString(value), "v");
        ASSERT_EQ(fs().RemoveXAttr("p", "user.k", m_ctx), OK);
        // The removal has to be seen as well: the value just read must not be served again.
        EXPECT_EQ(fs().GetXAttr("p", "user.k", value, m_ctx), ENODATA);
    }
}

TEST_F(EncryptedFs, XattrValueStoredAsBase64TextIsRead) {
    create("f");
    ASSERT_EQ(fs().SetXAttr("f", "user.k", ToBytes("value"), 0, m_ctx), OK);
    const std::string cipher = m_locker.cipherAbs("f");
    char names[1024];
    ASSERT_GT(::listxattr(cipher.c_str(), names, sizeof names), 0);
    std::vector<char> raw(128);
    // The names buffer doubles as the attribute name, as the first entry in it ends with a zero
    // byte. The value takes 5 + 32 = 37 bytes, well within the 128 of raw.
    ssize_t n = ::getxattr(cipher.c_str(), names, raw.data(), raw.size());
    ASSERT_GT(n, 0);
    const std::string text = m_locker.names().B64EncodeToString(
        ByteView(reinterpret_cast<const uint8_t*>(raw.data()), static_cast<size_t>(n)));
    // Puts the same encrypted bytes back as text. The reader has to accept both forms, since
    // values are written raw.
    ASSERT_EQ(::setxattr(cipher.c_str(), names, text.data(), text.size(), 0), 0);
    std::vector<std::byte> value;
    ASSERT_EQ(fs().GetXAttr("f", "user.k", value, m_ctx), OK);
    EXPECT_EQ(ToString(value), "value");

    // Eight characters that are no valid text, as "!" is not in the Base64 alphabet, and too short
    // to hold even the 32 bytes of overhead. The attribute exists, so the answer is EIO and not
    // ENODATA.
    ASSERT_EQ(::setxattr(cipher.c_str(), names, "garbage!", 8, 0), 0);
    EXPECT_EQ(fs().GetXAttr("f", "user.k", value, m_ctx), EIO);
}

TEST_F(EncryptedFs, XattrFlagWithoutLinuxMeaningIsDropped) {
    create("f");
    // Linux knows only XATTR_CREATE and XATTR_REPLACE and refuses other bits with EINVAL, so
    // passing this flag on would make the whole call fail.
    EXPECT_EQ(fs().SetXAttr("f", "user.k", ToBytes("v"), 0x0008, m_ctx), OK);
}

// Labels and access-control lists are enforced by nobody on the volume, so it supports
// neither: never stored, every use refused without a look at the disk, and hidden when an
// older version stored one.
class UnenforcedXattr : public EncryptedFs, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnenforcedXattr, IsNotSupported) {
    const std::string name = GetParam();
    create("f");
    EXPECT_EQ(fs().SetXAttr("f", name, ToBytes("v"), 0, m_ctx), EOPNOTSUPP);
    const std::string cipher = m_locker.cipherAbs("f");
    // With no buffer the call returns the size of the name list. Zero means that the refused set
    // left nothing behind under any name.
    EXPECT_EQ(::listxattr(cipher.c_str(), nullptr, 0), 0);
    std::vector<std::byte> value;
    EXPECT_EQ(fs().GetXAttr("f", name, value, m_ctx), EOPNOTSUPP);
    // No disk access: even a missing entry answers so.
    EXPECT_EQ(fs().GetXAttr("missing", name, value, m_ctx), EOPNOTSUPP);
    EXPECT_EQ(fs().RemoveXAttr("f", name, m_ctx), EOPNOTSUPP);

    // Builds the stored name by hand, with the prefix and the fixed IV for attribute names,
    // because SetXAttr refuses to write it. Without that same IV the front end could not decrypt
    // the name, and the test would not show that it hides it.
    const std::string stored =
        "user.lockerfs." + m_locker.names().EncryptName(name, AsBytes(nametransform::xattrNameIV));
    ASSERT_EQ(::setxattr(cipher.c_str(), stored.c_str(), "", 0, 0), 0);
    // An ordinary attribute beside the planted one shows that the listing drops the single entry
    // and does not simply come back empty.
    ASSERT_EQ(fs().SetXAttr("f", "user.kept", ToBytes("v"), 0, m_ctx), OK);
    std::vector<std::string> names;
    ASSERT_EQ(fs().ListXAttr("f", names, m_ctx), OK);
    EXPECT_EQ(names, std::vector<std::string>{"user.kept"});
}

INSTANTIATE_TEST_SUITE_P(Names, UnenforcedXattr,
                         ::testing::Values("security.capability", "security.selinux",
                                           "system.posix_acl_access", "system.posix_acl_default"),
                         [](const auto& info) {
                             // Names of parameterized tests may hold only letters, digits and
                             // underscores, so the dots are replaced: "security.selinux" becomes
                             // "security_selinux".
                             std::string n = info.param;
                             std::replace(n.begin(), n.end(), '.', '_');
                             return n;
                         });

// As on a local disk: a link holds no attributes and takes none.
TEST_F(EncryptedFs, XattrsOfSymbolicLinks) {
    ASSERT_EQ(fs().Symlink("t", "l", m_ctx), OK);
    // Filled beforehand to prove that the call empties the vector even when it has nothing to
    // report.
    std::vector<std::string> names{"stale"};
    EXPECT_EQ(fs().ListXAttr("l", names, m_ctx), OK);
    EXPECT_TRUE(names.empty());
    std::vector<std::byte> value;
    EXPECT_EQ(fs().GetXAttr("l", "user.k", value, m_ctx), ENODATA);
    // The refusal of unsupported names comes before the answer for links, or this would be ENODATA
    // as above.
    EXPECT_EQ(fs().GetXAttr("l", "security.selinux", value, m_ctx), EOPNOTSUPP);
    EXPECT_EQ(fs().SetXAttr("l", "user.k", ToBytes("v"), 0, m_ctx), EPERM);
    EXPECT_EQ(fs().RemoveXAttr("l", "user.k", m_ctx), EPERM);
}

TEST_F(EncryptedFs, LongNameCreatesNameFileAndFailedCreationRemovesIt) {
    // 176 bytes are eleven full 16-byte blocks, so padding adds a twelfth. The 192 bytes become
    // 256 Base64 characters, one more than the 255 a Linux file name can have, and the name is
    // stored as a hash with a name file.
    const std::string name(176, 'n');
    create(name);
    EXPECT_EQ(countNameFiles(), 1u);
    // Take the name file away: the next creation writes it, fails on the existing entry and
    // must not leave its own name file behind.
    for (const auto& n : m_locker.cipherNames()) {
        if (n.ends_with(".name")) {
            fs::remove(m_locker.cipherdir() + "/" + n);
        }
    }
    std::shared_ptr<nodefs::File> f;
    EXPECT_EQ(fs().Create(name, O_WRONLY | O_CREAT, 0644, f, m_ctx), EEXIST);
    // The clean-up concerns the name file that this failed call wrote. The encrypted entry from
    // the first creation is still there.
    EXPECT_EQ(countNameFiles(), 0u);
}

TEST_F(EncryptedFs, LongNameWithNameFileGoneStillUnlinks) {
    const std::string name(180, 'u');
    create(name);
    // The entry itself stays. Its stored name is computed from the plain name, so Unlink finds it
    // without the name file and only warns when it cannot delete that file.
    for (const auto& n : m_locker.cipherNames()) {
        if (n.ends_with(".name")) {
            fs::remove(m_locker.cipherdir() + "/" + n);
        }
    }
    WarnCapture warn;
    EXPECT_EQ(fs().Unlink(name, m_ctx), OK);
    EXPECT_NE(warn.text().find("Unlink: could not delete .name file"), std::string::npos);
    // The entry is gone in spite of the warning, and only the IV file of the root remains.
    EXPECT_EQ(m_locker.cipherNames(), std::vector<std::string>{"_locker.diriv"});
}

TEST_F(EncryptedFs, RenameOntoEmptyLongNamedDirectoryKeepsItsNameFile) {
    const std::string target(200, 't');
    ASSERT_EQ(fs().Mkdir("src", 0755, m_ctx), OK);
    create("src/f");
    ASSERT_EQ(fs().Mkdir(target, 0755, m_ctx), OK);
    // On disk the target is not empty, since it holds its own IV file, and rename refuses a
    // directory with entries. The front end has to clear that file out of the way first.
    ASSERT_EQ(fs().Rename("src", target, 0, m_ctx), OK);
    // The old and the new directory under this name share one name file. Deleting it along with
    // the replaced directory would make the new one impossible to list.
    EXPECT_EQ(countNameFiles(), 1u);
    std::vector<std::string> names;
    ASSERT_EQ(list("", names), OK);
    EXPECT_EQ(names, std::vector<std::string>{target});
    // Listing the target also shows that its contents decrypt with the IV that came along from
    // "src", not with that of the replaced directory.
    ASSERT_EQ(list(target, names), OK);
    EXPECT_EQ(names, std::vector<std::string>{"f"});
}

TEST_F(EncryptedFs, FailedRenameToLongNameLeavesNoNameFile) {
    ASSERT_EQ(fs().Mkdir("full", 0755, m_ctx), OK);
    create("full/x");
    ASSERT_EQ(fs().Mkdir("d", 0755, m_ctx), OK);
    const std::string target(200, 'r');
    create(target);
    // A directory cannot replace a file.
    EXPECT_EQ(fs().Rename("d", target, 0, m_ctx), ENOTDIR);
    EXPECT_EQ(countNameFiles(), 1u);  // the existing one of the file, reused and kept
    // This rename succeeds and brings the second name file, the one for the 201-byte name.
    EXPECT_EQ(fs().Rename("full", std::string(201, 'q'), 0, m_ctx), OK);
    // The same target now holds "x", so it cannot be replaced. Its name file was there before the
    // call, and a failure may remove only what the call itself created: one file for each long
    // name stays.
    EXPECT_EQ(fs().Rename("d", std::string(201, 'q'), 0, m_ctx), ENOTEMPTY);
    EXPECT_EQ(countNameFiles(), 2u);
}

TEST_F(EncryptedFs, MkdirKeepsARestrictiveModeAndWritesTheIvFile) {
    ASSERT_EQ(fs().Mkdir("ro", 0500, m_ctx), OK);
    const std::string cipher = m_locker.cipherAbs("ro");
    // The requested mode gives its owner no write permission, yet the IV file has to get in. The
    // mode can therefore take effect only after that file is written.
    EXPECT_EQ(fs::status(cipher).permissions(), fs::perms(0500));
    EXPECT_EQ(fs::file_size(cipher + "/_locker.diriv"), 16u);
    // Rmdir of such a directory works; a failed one restores the mode.
    ASSERT_EQ(fs().Mkdir("ro2", 0500, m_ctx), OK);
    const std::string cipher2 = m_locker.cipherAbs("ro2");
    // Write permission is lent just long enough to put a file inside, then taken away again, so
    // that Rmdir meets a directory that is both unwritable and not empty.
    fs::permissions(cipher2, fs::perms::owner_all);
    create("ro2/f");
    fs::permissions(cipher2, fs::perms(0500));
    EXPECT_EQ(fs().Rmdir("ro2", m_ctx), ENOTEMPTY);
    // Rmdir needs write permission to take the IV file out. When the directory turns out to hold
    // more, the mode must go back to what it was.
    EXPECT_EQ(fs::status(cipher2).permissions(), fs::perms(0500));
    EXPECT_EQ(fs().Rmdir("ro", m_ctx), OK);
    EXPECT_FALSE(fs::exists(cipher));
}

// A directory is renamed into place with its IV, so a server killed while making it leaves at
// most a staged one: never listed, and no reason for its parent to stay.
TEST_F(EncryptedFs, MkdirLeavesNothingStagedAndAKilledOnesLeftoverNeverShows) {
    ASSERT_EQ(fs().Mkdir("d", 0755, m_ctx), OK);
    ASSERT_EQ(fs().Mkdir("d/sub", 0755, m_ctx), OK);
    const std::string cipher = m_locker.cipherAbs("d");
    EXPECT_EQ(m_locker.cipherNames(m_locker.cipherPath("d")).size(), 2u);  // its IV and sub
    EXPECT_EQ(fs::file_size(m_locker.cipherAbs("d/sub") + "/_locker.diriv"), 16u);
    // The failed attempt may not leave its staged directory behind: the count below is still two.
    EXPECT_EQ(fs().Mkdir("d/sub", 0755, m_ctx), EEXIST);
    EXPECT_EQ(m_locker.cipherNames(m_locker.cipherPath("d")).size(), 2u);

    // Killed before its IV was written, and killed after it.
    fs::create_directory(cipher + "/_locker.mkdir.1");
    fs::create_directory(cipher + "/_locker.mkdir.2");
    writeFile(cipher + "/_locker.mkdir.2/_locker.diriv", "0123456789abcdef");
    // With "sub" gone, only the IV file of "d" and the two leftovers remain.
    ASSERT_EQ(fs().Rmdir("d/sub", m_ctx), OK);
    std::vector<std::string> names;
    ASSERT_EQ(list("d", names), OK);  // leftovers only: an empty folder, not an I/O error
    EXPECT_TRUE(names.empty());
    // The leftovers are real directories, one with a file in it, so a bare rmdir would fail. They
    // have to be removed first, contents included.
    EXPECT_EQ(fs().Rmdir("d", m_ctx), OK);
    EXPECT_FALSE(fs::exists(cipher));
}

TEST_F(EncryptedFs, MkdirUnderLongNameListsOnce) {
    const std::string name(200, 'm');
    ASSERT_EQ(fs().Mkdir(name, 0755, m_ctx), OK);
    EXPECT_EQ(countNameFiles(), 1u);
    std::vector<std::string> names;
    ASSERT_EQ(list("", names), OK);
    EXPECT_EQ(names, std::vector<std::string>{name});
    // Must take the name file with it: afterwards only the IV file of the root is left.
    ASSERT_EQ(fs().Rmdir(name, m_ctx), OK);
    EXPECT_EQ(m_locker.cipherNames(), std::vector<std::string>{"_locker.diriv"});
}

TEST_F(EncryptedFs, RmdirDeletesABlockingDsStore) {
    ASSERT_EQ(fs().Mkdir("d", 0755, m_ctx), OK);
    // Written directly into the cipher folder under its plain name. It is no encrypted entry, so
    // users of the volume could neither see nor delete it, and without special care the folder
    // could never be removed.
    writeFile(m_locker.cipherAbs("d") + "/.DS_Store", "junk");
    WarnCapture warn;
    EXPECT_EQ(fs().Rmdir("d", m_ctx), OK);
    EXPECT_NE(warn.text().find("Rmdir: had to delete blocking file \".DS_Store\""),
              std::string::npos);
    EXPECT_EQ(m_locker.cipherNames(), std::vector<std::string>{"_locker.diriv"});
}

TEST_F(EncryptedFs, RmdirRemovesADirectoryThatLostItsIvFile) {
    ASSERT_EQ(fs().Mkdir("d", 0755, m_ctx), OK);
    const std::string cipher = m_locker.cipherAbs("d");
    // Without its IV the names in the folder cannot be decrypted. As nothing else is in it, the
    // removal goes on with a warning instead of failing.
    fs::remove(cipher + "/_locker.diriv");
    WarnCapture warn;
    EXPECT_EQ(fs().Rmdir("d", m_ctx), OK);
    EXPECT_NE(warn.text().find("_locker.diriv is missing"), std::string::npos);
    EXPECT_FALSE(fs::exists(cipher));
}

// Damaged IV files: missing is ENOENT; damaged is EIO, never "not implemented".
struct IvCase {
    const char* name;
    std::string content;  // empty: the file is removed
    int want;
};

// Damages the IV file of a folder in one way per case and asks for the same error from lookup,
// listing and creation.
class DamagedIv : public EncryptedFs, public ::testing::WithParamInterface<IvCase> {};

TEST_P(DamagedIv, AnswersForEveryPathBelow) {
    ASSERT_EQ(fs().Mkdir("d", 0755, m_ctx), OK);
    create("d/f");
    const std::string iv = m_locker.cipherAbs("d") + "/_locker.diriv";
    // Makes the file writable before it is overwritten below, whatever mode it was created with.
    fs::permissions(iv, fs::perms::owner_all);
    if (GetParam().content.empty()) {
        fs::remove(iv);
    } else {
        writeFile(iv, GetParam().content);
    }
    // Creating "d/f" used the intact IV and may have left it in the cache. Without this the calls
    // below could be answered from memory and never see the damage.
    fs().dirCache().Clear();
    fuse::Attr attr;
    EXPECT_EQ(fs().GetAttr("d/f", attr, m_ctx), GetParam().want);
    std::vector<std::string> names;
    EXPECT_EQ(list("d", names), GetParam().want);
    std::shared_ptr<nodefs::File> f;
    EXPECT_EQ(fs().Create("d/g", O_WRONLY | O_CREAT, 0644, f, m_ctx), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedIv,
                         ::testing::Values(IvCase{"Missing", "", ENOENT},
                                           IvCase{"Short", std::string(15, 'x'), EIO},
                                           IvCase{"Long", std::string(17, 'x'), EIO},
                                           IvCase{"AllZero", std::string(16, '\0'), EIO}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EncryptedFs, UndecryptableNamesAreLeftOutAndLogged) {
    create("good");
    // 15 bytes: no key decrypts it (a whole block under a random key may pass its padding check).
    writeFile(m_locker.cipherdir() + "/AAAAAAAAAAAAAAAAAAAA", "");
    writeFile(m_locker.cipherdir() + "/.DS_Store", "");
    WarnCapture warn;
    std::vector<std::string> names;
    ASSERT_EQ(list("", names), OK);
    EXPECT_EQ(names, std::vector<std::string>{"good"});
    EXPECT_NE(warn.text().find("invalid entry \"AAAAAAAAAAAAAAAAAAAA\""), std::string::npos);

    ASSERT_EQ(fs().Unlink("good", m_ctx), OK);
    // An empty but successful listing would pass a damaged folder off as an empty one, so this
    // case has to be an error.
    EXPECT_EQ(list("", names), EIO);  // only invalid entries left
    fs::remove(m_locker.cipherdir() + "/AAAAAAAAAAAAAAAAAAAA");
    EXPECT_EQ(list("", names), OK);  // a lone .DS_Store does not count as invalid
    EXPECT_TRUE(names.empty());
}

TEST_F(EncryptedFs, CorruptedLongNameFileIsLeftOutOfListings) {
    const std::string name(190, 'c');
    create(name);
    create("ok");
    for (const auto& n : m_locker.cipherNames()) {
        if (n.ends_with(".name")) {
            // Only the name file is emptied and the entry beside it stays whole. Its plain name
            // can be learned from nowhere else, so the listing leaves it out and goes on with
            // "ok".
            writeFile(m_locker.cipherdir() + "/" + n, "");
        }
    }
    WarnCapture warn;
    std::vector<std::string> names;
    ASSERT_EQ(list("", names), OK);
    EXPECT_EQ(names, std::vector<std::string>{"ok"});
    EXPECT_NE(warn.text().find("Could not read .name"), std::string::npos);
}

// A name file copied beside another entry would make one name list twice: its content must
// hash to the entry's name.
TEST_F(EncryptedFs, NameFileNotMatchingItsHashIsLeftOut) {
    const std::string name(200, 'h');
    create(name);
    const std::string real = m_locker.cipherPath(name);
    // Has the form of a long-name entry, but its hash part is made up and fits no name.
    const std::string planted = "cofferix.longname." + std::string(43, 'A');
    fs::copy_file(m_locker.cipherdir() + "/" + real, m_locker.cipherdir() + "/" + planted);
    fs::copy_file(m_locker.cipherdir() + "/" + real + ".name",
                  m_locker.cipherdir() + "/" + planted + ".name");
    WarnCapture warn;
    std::vector<std::string> names;
    ASSERT_EQ(list("", names), OK);
    EXPECT_EQ(names, std::vector<std::string>{name});
    EXPECT_NE(warn.text().find("does not match"), std::string::npos) << warn.text();
    // Decrypting a path makes the same check as the listing, so the planted entry cannot be
    // reached that way either, while the genuine one still gives its name.
    EXPECT_TRUE(fs().DecryptPath(planted).err.failed());
    EXPECT_EQ(fs().DecryptPath(real).value, name);
}

// Runs body on a thread of its own whose file-system identity is an ordinary user owning the
// cipher folder, so that file modes apply even when the tests run as root.
template <class F>
void asOrdinaryUser(const std::string& cipherdir, F body) {
    constexpr uid_t kUser = 54321;
    // Changing owners is possible, and needed, only for root. Otherwise the tests already run as
    // an ordinary user who owns these files.
    if (::geteuid() == 0) {
        for (const auto& e : fs::recursive_directory_iterator(cipherdir)) {
            // lchown changes a symbolic link itself and not what it points to.
            ASSERT_EQ(::lchown(e.path().c_str(), kUser, kUser), 0);
        }
        // The iterator visits what is inside the folder but not the folder itself.
        ASSERT_EQ(::chown(cipherdir.c_str(), kUser, kUser), 0);
        // The test folder around it must be passable for that user.
        ASSERT_EQ(::chmod(fs::path(cipherdir).parent_path().c_str(), 0711), 0);
    }
    // On Linux the file-system user and group belong to the single thread, so a thread of its own
    // can give up root while the test thread keeps it for setup and clean-up. Moving that user ID
    // away from 0 also drops the capabilities that override file modes.
    std::thread t([&] {
        if (::geteuid() == 0) {
            ::setfsgid(kUser);
            ::setfsuid(kUser);
        }
        body();
    });
    // Waits for the body, which refers to variables of the calling test. A failed ASSERT inside
    // the body ends just the body.
    t.join();
}

// The test handle behind the flags the front end adds for the kernel.
CipherFdFile* cipherFdFile(const std::shared_ptr<nodefs::File>& f) {
    // Looks through the wrapper if there is one. The result is null for any other kind of handle,
    // and the pointer is valid only as long as f keeps the handle alive.
    auto* flagged = dynamic_cast<nodefs::WithFlags*>(f.get());
    return dynamic_cast<CipherFdFile*>(flagged != nullptr ? flagged->file.get() : f.get());
}

TEST_F(EncryptedFs, WriteOnlyFileOfOwnerWithoutReadIsOpenedReadWrite) {
    create("wo", 0200);
    // As root, reading would be allowed in spite of mode 0200, and neither the difficulty nor the
    // EACCES below would appear.
    asOrdinaryUser(m_locker.cipherdir(), [&] {
        std::shared_ptr<nodefs::File> f;
        ASSERT_EQ(fs().Open("wo", O_WRONLY, f, m_ctx), OK);
        auto* cf = cipherFdFile(f);
        ASSERT_NE(cf, nullptr);
        // The cipher file must be readable through this handle even though the caller asked only
        // to write and the mode forbids reading.
        EXPECT_EQ(::fcntl(cf->fd(), F_GETFL) & O_ACCMODE, O_RDWR);
        f->Release();
        // The help goes to write-only opens alone: a caller who asks to read is still refused.
        EXPECT_EQ(fs().Open("wo", O_RDONLY, f, m_ctx), EACCES);
    });
    // Whatever the open did to get read access, the mode afterwards is the original one.
    EXPECT_EQ(fs::status(m_locker.cipherAbs("wo")).permissions(), fs::perms(0200));
}

TEST_F(EncryptedFs, OpenPassesMangledFlagsToTheCipherFile) {
    create("f");
    std::shared_ptr<nodefs::File> f;
    ASSERT_EQ(fs().Open("f", O_WRONLY | O_APPEND, f, m_ctx), OK);
    auto* cf = cipherFdFile(f);
    ASSERT_NE(cf, nullptr);
    // Writes are on the cipher file when they return: a close needs no FLUSH.
    auto* flagged = dynamic_cast<nodefs::WithFlags*>(f.get());
    ASSERT_NE(flagged, nullptr);
    EXPECT_EQ(flagged->FuseFlags & fuse::FOPEN_NOFLUSH, fuse::FOPEN_NOFLUSH);
    const int fl = ::fcntl(cf->fd(), F_GETFL);
    EXPECT_EQ(fl & O_ACCMODE, O_RDWR);
    // On Linux a pwrite to a descriptor with O_APPEND goes to the end of the file whatever its
    // offset, so a cipher block could not be rewritten in place.
    EXPECT_EQ(fl & O_APPEND, 0);
    f->Release();
}

TEST_F(EncryptedFs, OpenWithTruncateTruncatesThroughTheHandle) {
    create("f");
    writeFile(m_locker.cipherAbs("f"), std::string(100, 'c'));
    // Both variables are declared before the locker because its handler keeps references to them,
    // and they must outlive it.
    int truncates = 0;
    int cipherFlags = -1;
    Locker locker(
        [&](syscallcompat::UniqueFd fd, const struct stat&, fusefrontend::FS&,
            std::shared_ptr<nodefs::File>& out) {
            cipherFlags = ::fcntl(fd.get(), F_GETFL);
            // Counts the Truncate calls that reach a handle and passes them on, so the cipher file
            // is really cut as well.
            struct Counting : CipherFdFile {
                Counting(syscallcompat::UniqueFd fd, int& n)
                    : CipherFdFile(std::move(fd)), m_n(n) {}
                fuse::Status Truncate(uint64_t size) override {
                    ++m_n;
                    return CipherFdFile::Truncate(size);
                }
                int& m_n;
            };
            out = std::make_shared<Counting>(std::move(fd), truncates);
            return fuse::Status(fuse::OK);
        });
    std::shared_ptr<nodefs::File> f;
    ASSERT_EQ(locker.fs().Create("g", O_WRONLY | O_CREAT | O_TRUNC, 0644, f, m_ctx), OK);
    f->Release();
    EXPECT_EQ(truncates, 0);  // a new file has nothing to cut
    // The bytes are no valid cipher content, which does not matter: the file is cut without being
    // read.
    writeFile(locker.cipherAbs("g"), std::string(100, 'c'));
    ASSERT_EQ(locker.fs().Open("g", O_WRONLY | O_TRUNC, f, m_ctx), OK);
    f->Release();
    // Cutting goes through the handle's own Truncate, exactly once, so the handle takes part in
    // the change of size.
    EXPECT_EQ(truncates, 1);
    EXPECT_EQ(cipherFlags & O_TRUNC, 0);
    EXPECT_EQ(fs::file_size(locker.cipherAbs("g")), 0u);
    ASSERT_EQ(locker.fs().Open("g", O_RDONLY | O_TRUNC, f, m_ctx), OK);
    f->Release();
    EXPECT_EQ(truncates, 1) << "a read-only open never truncates";
}

// Holds the flags of a request and the flags expected for opening the cipher file.
struct FlagCase {
    uint32_t in;
    int want;
};

class MangleOpenFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(MangleOpenFlags, ForTheCipherFile) {
    EXPECT_EQ(fusefrontend::mangleOpenFlags(GetParam().in), GetParam().want);
}

// O_NOFOLLOW is added in each case, so a link in place of a file is refused. Write-only becomes
// read-write; O_APPEND, O_CREAT, O_TRUNC and O_DIRECT are dropped, while O_SYNC passes through.
INSTANTIATE_TEST_SUITE_P(
    Cases, MangleOpenFlags,
    ::testing::Values(FlagCase{O_RDONLY, O_RDONLY | O_NOFOLLOW},
                      FlagCase{O_WRONLY, O_RDWR | O_NOFOLLOW},
                      FlagCase{O_RDWR | O_APPEND, O_RDWR | O_NOFOLLOW},
                      FlagCase{O_WRONLY | O_CREAT | O_TRUNC, O_RDWR | O_NOFOLLOW},
                      FlagCase{O_RDONLY | O_DIRECT, O_RDONLY | O_NOFOLLOW},
                      FlagCase{O_RDWR | O_SYNC, O_RDWR | O_SYNC | O_NOFOLLOW}));

TEST(StatfsFromStatvfs, ScalesBlockCountsToTheIoSize) {
    struct statvfs st {};
    // Counts are given in units of 512 and wanted in units of 4096, which means a division by 8:
    // 8000 gives 1000, 801 gives 100 and 17 gives 2. Rounding down never reports space that is not
    // there.
    st.f_bsize = 4096;
    st.f_frsize = 512;
    st.f_blocks = 8000;
    st.f_bfree = 801;
    st.f_bavail = 17;
    st.f_files = 100;
    st.f_ffree = 50;
    auto out = fusefrontend::StatfsFromStatvfs(st);
    EXPECT_EQ(out.Bsize, 4096u);
    EXPECT_EQ(out.Frsize, 4096u);
    EXPECT_EQ(out.Blocks, 1000u);
    EXPECT_EQ(out.Bfree, 100u);
    EXPECT_EQ(out.Bavail, 2u);
    EXPECT_EQ(out.Files, 100u);
    // f_namemax was left at 0, so 255 does not come from the input.
    EXPECT_EQ(out.NameLen, 255u);
    // With no fragment size there is nothing to scale by, so the block count stays at 8000 and no
    // division by zero can happen.
    st.f_frsize = 0;
    EXPECT_EQ(fusefrontend::StatfsFromStatvfs(st).Blocks, 8000u);
}

TEST(AbsentXattrCache, RemembersUntilClearedAgedOrFull) {
    fusefrontend::AbsentXattrCache cache(std::chrono::hours(1), 3);
    // The caller passes the generation it read before its query. The second argument of the
    // constructor, 3, is the most entries the cache holds.
    cache.Store("f", "user.a", cache.Generation());
    EXPECT_TRUE(cache.IsAbsent("f", "user.a"));
    EXPECT_FALSE(cache.IsAbsent("f", "user.b"));
    EXPECT_FALSE(cache.IsAbsent("g", "user.a"));

    // A query that began before a clear does not store what it saw.
    const uint64_t before = cache.Generation();
    cache.Clear();
    EXPECT_FALSE(cache.IsAbsent("f", "user.a"));
    // The clear moved the generation on, so this late result is ignored. Accepting it could hide
    // an attribute set between the query and this store.
    cache.Store("f", "user.a", before);
    EXPECT_FALSE(cache.IsAbsent("f", "user.a"));

    // Full: the next entry starts a new set.
    for (const char* p : {"1", "2", "3", "4"}) {
        cache.Store(p, "user.a", cache.Generation());
    }
    // Three entries fill the cache and the fourth empties it before it goes in, so "1" is gone and
    // "4" is there.
    EXPECT_FALSE(cache.IsAbsent("1", "user.a"));
    EXPECT_TRUE(cache.IsAbsent("4", "user.a"));

    // A lifetime of zero switches the cache off: an entry is too old the moment it is stored.
    fusefrontend::AbsentXattrCache off(std::chrono::nanoseconds(0));
    off.Store("f", "user.a", off.Generation());
    EXPECT_FALSE(off.IsAbsent("f", "user.a"));

    fusefrontend::AbsentXattrCache brief(std::chrono::milliseconds(1));
    brief.Store("f", "user.a", brief.Generation());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(brief.IsAbsent("f", "user.a"));
}

TEST(DirCache, OneMoreDirectoryThanSlotsReplacesTheFirst) {
    TestDir dir;
    fusefrontend::DirCache::Fd fd(
        syscallcompat::UniqueFd(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY)));
    fusefrontend::DirCache cache(std::chrono::hours(1));
    constexpr int slots = static_cast<int>(fusefrontend::DirCache::kSlots);
    fusefrontend::DirCache::Iv iv{};
    // Makes the stored IV differ from the zeroed one in got, so the comparison below fails if
    // Lookup does not fill it in.
    iv[0] = 1;
    // Runs one step past the number of slots, so the last store has to push out "d0", the oldest.
    for (int i = 0; i <= slots; ++i) {
        cache.Store("d" + std::to_string(i), fd, iv);
    }
    fusefrontend::DirCache::Iv got{};
    EXPECT_FALSE(cache.Lookup("d0", got).valid());
    for (int i = 1; i <= slots; ++i) {
        const auto hit = cache.Lookup("d" + std::to_string(i), got);
        EXPECT_EQ(hit.get(), fd.get()) << i;  // shared, not duplicated
        EXPECT_EQ(got, iv);
    }
    cache.Clear();
    EXPECT_FALSE(cache.Lookup("d1", got).valid());
}

// Storing a cached path again keeps the newest IV and frees the old slot.
TEST(DirCache, StoringAPathAgainKeepsTheNewestAndOneSlot) {
    TestDir dir;
    fusefrontend::DirCache::Fd fd(
        syscallcompat::UniqueFd(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY)));
    fusefrontend::DirCache cache(std::chrono::hours(1));
    fusefrontend::DirCache::Iv first{}, second{}, got{};
    first[0] = 1;
    second[0] = 2;
    cache.Store("a", fd, first);
    cache.Store("a", fd, second);
    ASSERT_TRUE(cache.Lookup("a", got).valid());
    EXPECT_EQ(got, second);
    // Filling every other slot once more pushes "a" out: it held a single slot.
    for (size_t i = 0; i + 1 < fusefrontend::DirCache::kSlots; ++i) {
        // These kSlots - 1 paths and "a" together fill the cache exactly, so "a" is still found.
        // The next store needs a slot and takes that of "a", the oldest, while "d0" stays.
        cache.Store("d" + std::to_string(i), fd, first);
    }
    EXPECT_TRUE(cache.Lookup("a", got).valid());
    cache.Store("last", fd, first);
    EXPECT_FALSE(cache.Lookup("a", got).valid());
    EXPECT_TRUE(cache.Lookup("d0", got).valid());
}

// A descriptor handed out stays open for its user after the cache has let go of it.
TEST(DirCache, ClearedDescriptorStaysOpenForItsUser) {
    TestDir dir;
    fusefrontend::DirCache cache(std::chrono::hours(1));
    {
        fusefrontend::DirCache::Fd fd(
            syscallcompat::UniqueFd(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY)));
        // The inner scope ends the test's own share of the descriptor, so from here on only the
        // cache keeps it open.
        cache.Store("a", fd, {});
    }
    fusefrontend::DirCache::Iv iv{};
    const auto held = cache.Lookup("a", iv);
    ASSERT_TRUE(held.valid());
    // The cache gives up its share and "held" becomes the last owner. Were the descriptor closed
    // here, the fstat below would fail.
    cache.Clear();
    struct stat st {};
    EXPECT_EQ(::fstat(held.get(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST(DirCache, ExpiryClearsEntriesAndEndsWithTheCache) {
    TestDir dir;
    fusefrontend::DirCache::Fd fd(
        syscallcompat::UniqueFd(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY)));
    // Held through a pointer so that the test can destroy the cache at a chosen point. The expiry
    // thread does not run before the first store.
    auto cache = std::make_unique<fusefrontend::DirCache>(std::chrono::milliseconds(10));
    EXPECT_FALSE(cache->expiryRunning());
    cache->Store("a", fd, {});
    EXPECT_TRUE(cache->expiryRunning());
    fusefrontend::DirCache::Iv iv{};
    bool expired = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls instead of sleeping for a fixed time, so the test is quick as a rule and still passes
    // on a busy machine. The deadline turns an entry that never expires into a failure, not an
    // endless loop.
    while (!expired && std::chrono::steady_clock::now() < deadline) {
        expired = !cache->Lookup("a", iv).valid();
        if (!expired) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_TRUE(expired);
    cache.reset();  // joins the expiry thread; would hang if it never ended
}

// Only a file whose unlink frees blocks is held past it.
TEST(LateClose, HoldsOnlyFilesWhoseRemovalFreesBlocks) {
    TestDir dir;
    const std::string p = dir.path();
    writeFile(p + "/small", std::string(1024, 'x'));
    writeFile(p + "/empty", "");
    // One byte above the largest size that is still held.
    writeFile(p + "/large", std::string(fusefrontend::LateClose::kMaxSize + 1, 'x'));
    writeFile(p + "/linked", "x");
    // With a second name, removing "linked" frees nothing, because the file lives on under the
    // other one.
    ASSERT_EQ(::link((p + "/linked").c_str(), (p + "/second").c_str()), 0);
    ASSERT_EQ(::truncate((p + "/empty").c_str(), 0), 0);
    writeFile(p + "/sparse", "");
    // Has a size of 8192 but no data written, so the decision cannot rest on the size alone.
    ASSERT_EQ(::truncate((p + "/sparse").c_str(), 8192), 0);
    // Points at a file that would be held, which shows that Hold does not follow links.
    ASSERT_EQ(::symlink("small", (p + "/symlink").c_str()), 0);
    ASSERT_EQ(::mkdir((p + "/folder").c_str(), 0700), 0);
    const int dirfd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirfd, 0);
    const std::pair<const char*, bool> cases[] = {
        {"small", true},    {"empty", false},   {"large", false},  {"linked", false},
        {"sparse", false},  {"symlink", false}, {"folder", false}, {"missing", false},
    };
    for (const auto& [name, held] : cases) {
        EXPECT_EQ(fusefrontend::LateClose::Hold(dirfd, name).valid(), held) << name;
    }
    ::close(dirfd);
}

// Every removed file handed over is freed by Drain, and by the end at the latest, past the
// bound of waiting descriptors too.
TEST(LateClose, EveryHandedFileIsFreedByDrainAndByTheEnd) {
    TestDir dir;
    const int dirfd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirfd, 0);
    // The files need content, since Hold passes over a file without blocks.
    const std::string content(4096, 'x');
    auto removeMany = [&](fusefrontend::LateClose& late) {
        // More than twice the bound on waiting descriptors, so the bound is exceeded whether or
        // not some are closed meanwhile.
        for (size_t i = 0; i < 2 * fusefrontend::LateClose::kMaxPending + 5; ++i) {
            const std::string name = "f" + std::to_string(i);
            writeFile(dir / name, content);
            // Must come before the unlink, as the file is opened by its name. From the unlink on,
            // this descriptor alone keeps the blocks in use, until Close takes it over.
            syscallcompat::UniqueFd held = fusefrontend::LateClose::Hold(dirfd, name);
            ASSERT_TRUE(held.valid()) << name;
            ASSERT_EQ(::unlinkat(dirfd, name.c_str(), 0), 0);
            late.Close(std::move(held));
        }
    };
    {
        fusefrontend::LateClose late;
        removeMany(late);
        late.Drain();
        EXPECT_EQ(removedFilesHeldUnder(dir.path()), 0u);
        // Handed over without a Drain, so the destructor at the end of this scope has to free what
        // still waits.
        removeMany(late);
    }
    EXPECT_EQ(removedFilesHeldUnder(dir.path()), 0u);
    ::close(dirfd);
}

}  // namespace
}  // namespace cryptfs::testing
