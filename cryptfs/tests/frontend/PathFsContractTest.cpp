// One contract for the path file-system interface, run over every implementation: the
// encrypted front end on a real cipher folder and the plain loopback file system.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FrontendFixture.h"
#include "PathFsImplementations.h"

namespace cryptfs::testing {
namespace {

using fuse::OK;

// GTEST_SKIP returns from the function it is expanded in, so this belongs directly in a test body;
// inside a helper only the helper would end and the test would run on.
#define REQUIRE_FILE_CONTENT()                                                         \
    if (!m_impl->hasFileContent()) {                                                   \
        GTEST_SKIP() << "this implementation has no content-capable file handle yet"; \
    }

// The parameter is a factory and not a ready file system, and gtest builds a new fixture object
// for each test, so no test sees entries another one made. Exact comparisons of the root listing
// depend on that.
class PathFsContract : public ::testing::TestWithParam<Implementation> {
protected:
    void SetUp() override { m_impl = GetParam().make(); }

    pathfs::FileSystem& fs() { return m_impl->fs(); }

    // Makes an entry and releases its handle at once, so it also serves implementations without
    // file content. ASSERT_* leaves only this helper on failure; the calling test carries on. The
    // modes passed have no group or other write bit, so a umask of 022 would not alter them: 0640
    // & ~022 is still 0640.
    void create(const std::string& path, uint32_t mode = 0644) {
        std::shared_ptr<nodefs::File> f;
        ASSERT_EQ(fs().Create(path, O_WRONLY | O_CREAT, mode, f, m_ctx), OK) << path;
        ASSERT_NE(f, nullptr);
        f->Release();
    }
    // A failed lookup is recorded but does not stop the test, which then compares a default Attr.
    // Where failure is the expected answer, getattrStatus hands back the status instead.
    fuse::Attr attr(const std::string& path) {
        fuse::Attr a;
        EXPECT_EQ(fs().GetAttr(path, a, m_ctx), OK) << path;
        return a;
    }
    fuse::Status getattrStatus(const std::string& path) {
        fuse::Attr a;
        return fs().GetAttr(path, a, m_ctx);
    }
    // Directory order is unspecified, so names come back sorted by byte value and expected lists
    // have to be written in that order. The two dot entries are dropped, so an empty directory
    // gives an empty vector.
    std::vector<std::string> list(const std::string& path) {
        std::vector<fuse::DirEntry> entries;
        EXPECT_EQ(fs().OpenDir(path, entries, m_ctx), OK) << path;
        std::vector<std::string> names;
        for (const auto& e : entries) {
            if (e.Name != "." && e.Name != "..") {
                names.push_back(e.Name);
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Reads once from offset 0 into a 64 KiB buffer, so at most 65536 bytes of a file come back. A
    // failed open is recorded and gives an empty string.
    std::string readAll(const std::string& path) {
        std::shared_ptr<nodefs::File> f;
        EXPECT_EQ(fs().Open(path, O_RDONLY, f, m_ctx), OK);
        if (!f) {
            return "";
        }
        std::vector<std::byte> buf(1 << 16);
        fuse::ReadResult rr;
        EXPECT_EQ(f->Read(buf, 0, rr), OK);
        auto [data, st] = rr.Bytes(buf);
        f->Release();
        return {reinterpret_cast<const char*>(data.data()), data.size()};
    }

    std::unique_ptr<FsHarness> m_impl;
    fuse::Context m_ctx = TestContext();
};

TEST_P(PathFsContract, CreateMakesAnEmptyFileWithTheRequestedMode) {
    create("f", 0640);
    auto a = attr("f");
    EXPECT_TRUE(S_ISREG(a.Mode));
    EXPECT_EQ(a.Mode & 07777, 0640u);
    EXPECT_EQ(a.Size, 0u);
    std::shared_ptr<nodefs::File> f;
    EXPECT_EQ(fs().Create("f", O_WRONLY | O_CREAT | O_EXCL, 0644, f, m_ctx), EEXIST);
}

TEST_P(PathFsContract, MissingEntriesAnswerENOENT) {
    std::shared_ptr<nodefs::File> f;
    EXPECT_EQ(fs().Open("missing", O_RDONLY, f, m_ctx), ENOENT);
    EXPECT_EQ(fs().Truncate("missing", 0, m_ctx), ENOENT);
    EXPECT_EQ(getattrStatus("missing"), ENOENT);
    EXPECT_EQ(fs().Unlink("missing", m_ctx), ENOENT);
    EXPECT_EQ(fs().Access("missing", R_OK, m_ctx), ENOENT);
    // The empty path names the root, which exists in a fresh harness too.
    EXPECT_EQ(fs().Access("", R_OK, m_ctx), OK);
}

TEST_P(PathFsContract, WriteReadAndTruncate) {
    REQUIRE_FILE_CONTENT();
    std::shared_ptr<nodefs::File> f;
    ASSERT_EQ(fs().Create("f", O_RDWR | O_CREAT, 0644, f, m_ctx), OK);
    // 10000 bytes is 2 * 4096 + 1808, so the text covers two full 4096-byte pages and part of a
    // third.
    const std::string text(10000, 'q');
    uint32_t written = 0;
    ASSERT_EQ(f->Write(std::as_bytes(std::span(text)), 0, written), OK);
    EXPECT_EQ(written, text.size());
    f->Release();
    EXPECT_EQ(attr("f").Size, text.size());
    EXPECT_EQ(readAll("f"), text);
    // 5000 is 4096 + 904, so the cut falls inside a page and the kept part of that page has to
    // survive. The cut to 0 below covers the empty case.
    ASSERT_EQ(fs().Truncate("f", 5000, m_ctx), OK);
    EXPECT_EQ(readAll("f"), text.substr(0, 5000));
    ASSERT_EQ(fs().Truncate("f", 0, m_ctx), OK);
    EXPECT_EQ(attr("f").Size, 0u);
}

TEST_P(PathFsContract, ChmodChownAndUtimensChangeTheEntry) {
    create("f");
    ASSERT_EQ(fs().Chmod("f", 0600, m_ctx), OK);
    EXPECT_EQ(attr("f").Mode & 07777, 0600u);
    // Giving a file to another owner needs root, so other users skip just this part.
    if (::geteuid() == 0) {
        ASSERT_EQ(fs().Chown("f", 1234, 5678, m_ctx), OK);
        EXPECT_EQ(attr("f").Uid, 1234u);
        EXPECT_EQ(attr("f").Gid, 5678u);
    }
    using namespace std::chrono;
    const fuse::Time at(seconds(1000000) + nanoseconds(42));
    const fuse::Time mt(seconds(2000000));
    ASSERT_EQ(fs().Utimens("f", at, mt, m_ctx), OK);
    auto a = attr("f");
    EXPECT_EQ(a.Atime, 1000000u);
    EXPECT_EQ(a.Atimensec, 42u);
    EXPECT_EQ(a.Mtime, 2000000u);
    // An empty optional leaves that time as it is: Atime must still be 1000000 while Mtime moves
    // from 2000000 to 3000000.
    ASSERT_EQ(fs().Utimens("f", std::nullopt, fuse::Time(seconds(3000000)), m_ctx), OK);
    a = attr("f");
    EXPECT_EQ(a.Atime, 1000000u);
    EXPECT_EQ(a.Mtime, 3000000u);
}

TEST_P(PathFsContract, MkdirRmdirAndListing) {
    ASSERT_EQ(fs().Mkdir("d", 0750, m_ctx), OK);
    auto a = attr("d");
    EXPECT_TRUE(a.IsDir());
    EXPECT_EQ(a.Mode & 07777, 0750u);
    EXPECT_EQ(fs().Mkdir("d", 0750, m_ctx), EEXIST);
    create("d/one");
    ASSERT_EQ(fs().Mkdir("d/two", 0700, m_ctx), OK);
    ASSERT_EQ(fs().Symlink("one", "d/three", m_ctx), OK);
    EXPECT_EQ(list("d"), (std::vector<std::string>{"one", "three", "two"}));
    EXPECT_EQ(list(""), (std::vector<std::string>{"d"}));

    std::vector<fuse::DirEntry> entries;
    ASSERT_EQ(fs().OpenDir("d", entries, m_ctx), OK);
    // Unlike list(), this loop does not drop dot entries, so it also requires that OpenDir leaves
    // them out: a "." would fall through to the link case and fail, being a directory.
    for (const auto& e : entries) {
        const uint32_t type = e.Name == "one" ? S_IFREG : e.Name == "two" ? S_IFDIR : S_IFLNK;
        EXPECT_EQ(e.Mode & S_IFMT, type) << e.Name;
    }

    // The refusal must leave the directory whole, as the steps below still remove its three
    // entries one by one before d itself can go.
    EXPECT_EQ(fs().Rmdir("d", m_ctx), ENOTEMPTY);
    ASSERT_EQ(fs().Rmdir("d/two", m_ctx), OK);
    EXPECT_EQ(getattrStatus("d/two"), ENOENT);
    ASSERT_EQ(fs().Unlink("d/one", m_ctx), OK);
    ASSERT_EQ(fs().Unlink("d/three", m_ctx), OK);
    ASSERT_EQ(fs().Rmdir("d", m_ctx), OK);
    EXPECT_EQ(list(""), std::vector<std::string>{});
}

// The modes serve as labels. File content may be unavailable here, so 0601 and 0604 tell which of
// the two files ended up under b/g.
TEST_P(PathFsContract, RenameAcrossDirectoriesAndOverExistingEntries) {
    ASSERT_EQ(fs().Mkdir("a", 0755, m_ctx), OK);
    ASSERT_EQ(fs().Mkdir("b", 0755, m_ctx), OK);
    create("a/f", 0601);
    ASSERT_EQ(fs().Rename("a/f", "b/g", 0, m_ctx), OK);
    EXPECT_EQ(getattrStatus("a/f"), ENOENT);
    EXPECT_EQ(attr("b/g").Mode & 07777, 0601u);

    create("b/h", 0604);
    ASSERT_EQ(fs().Rename("b/h", "b/g", 0, m_ctx), OK);
    EXPECT_EQ(attr("b/g").Mode & 07777, 0604u);
    EXPECT_EQ(list("b"), std::vector<std::string>{"g"});

    // A directory replaces an empty directory but not one with content.
    ASSERT_EQ(fs().Mkdir("a/empty", 0755, m_ctx), OK);
    ASSERT_EQ(fs().Rename("b", "a/empty", 0, m_ctx), OK);
    EXPECT_EQ(list("a/empty"), std::vector<std::string>{"g"});
    ASSERT_EQ(fs().Mkdir("c", 0755, m_ctx), OK);
    EXPECT_EQ(fs().Rename("c", "a/empty", 0, m_ctx), ENOTEMPTY);
    EXPECT_EQ(list("a/empty"), std::vector<std::string>{"g"});
}

TEST_P(PathFsContract, RenameNoReplaceNeverReplacesNorRemovesTheTarget) {
    create("a", 0601);
    create("b", 0604);
    EXPECT_EQ(fs().Rename("a", "b", fuse::kRenameNoReplace, m_ctx), EEXIST);
    EXPECT_EQ(attr("b").Mode & 07777, 0604u);
    // An empty folder in the way is the answer, not something to remove.
    ASSERT_EQ(fs().Mkdir("d", 0755, m_ctx), OK);
    ASSERT_EQ(fs().Mkdir("e", 0755, m_ctx), OK);
    EXPECT_EQ(fs().Rename("d", "e", fuse::kRenameNoReplace, m_ctx), EEXIST);
    EXPECT_EQ(list(""), (std::vector<std::string>{"a", "b", "d", "e"}));

    ASSERT_EQ(fs().Rename("a", "e/c", fuse::kRenameNoReplace, m_ctx), OK);
    EXPECT_EQ(attr("e/c").Mode & 07777, 0601u);
    EXPECT_EQ(getattrStatus("a"), ENOENT);
}

TEST_P(PathFsContract, RenameExchangeSwapsTwoEntries) {
    create("f", 0601);
    ASSERT_EQ(fs().Mkdir("d", 0755, m_ctx), OK);
    create("d/inner", 0600);
    ASSERT_EQ(fs().Rename("f", "d", fuse::kRenameExchange, m_ctx), OK);
    // The whole Mode is compared here, type bits included, because the swap crosses types: d was
    // the directory and now has to be the 0601 file.
    EXPECT_EQ(attr("d").Mode, S_IFREG | 0601u);
    EXPECT_TRUE(attr("f").IsDir());
    EXPECT_EQ(list("f"), std::vector<std::string>{"inner"});

    // An exchange needs both names to exist, and combining it with no-replace is a contradiction,
    // hence ENOENT and EINVAL. The listing afterwards shows that neither refused call added or
    // removed a name.
    EXPECT_EQ(fs().Rename("f", "missing", fuse::kRenameExchange, m_ctx), ENOENT);
    EXPECT_EQ(fs().Rename("f", "d", fuse::kRenameExchange | fuse::kRenameNoReplace, m_ctx), EINVAL);
    EXPECT_EQ(list(""), (std::vector<std::string>{"d", "f"}));
}

TEST_P(PathFsContract, RenamedFileKeepsItsContent) {
    REQUIRE_FILE_CONTENT();
    std::shared_ptr<nodefs::File> f;
    ASSERT_EQ(fs().Mkdir("a", 0755, m_ctx), OK);
    ASSERT_EQ(fs().Create("f", O_RDWR | O_CREAT, 0644, f, m_ctx), OK);
    const std::string text = "moved content";
    uint32_t written = 0;
    ASSERT_EQ(f->Write(std::as_bytes(std::span(text)), 0, written), OK);
    f->Release();
    ASSERT_EQ(fs().Rename("f", "a/f", 0, m_ctx), OK);
    EXPECT_EQ(readAll("a/f"), text);
    ASSERT_EQ(fs().Link("a/f", "g", m_ctx), OK);
    EXPECT_EQ(readAll("g"), text);
}

TEST_P(PathFsContract, HardLinksShareTheEntry) {
    ASSERT_EQ(fs().Mkdir("d", 0755, m_ctx), OK);
    create("f");
    ASSERT_EQ(fs().Link("f", "d/g", m_ctx), OK);
    auto a = attr("f");
    auto b = attr("d/g");
    // Equal inode numbers show that the two names are one entry; the link count of 2 drops to 1
    // when f goes, and d/g lives on.
    EXPECT_EQ(a.Ino, b.Ino);
    EXPECT_EQ(a.Nlink, 2u);
    EXPECT_EQ(fs().Link("f", "d/g", m_ctx), EEXIST);
    ASSERT_EQ(fs().Unlink("f", m_ctx), OK);
    EXPECT_EQ(attr("d/g").Nlink, 1u);
}

TEST_P(PathFsContract, SymbolicLinksReadBackTheirTarget) {
    // The target is plain text that is not resolved, so it may point outside the file system and
    // at nothing. Size must be its plain length, 30 bytes here, whatever length is stored.
    const std::string target = "../some/where/else with spaces";
    ASSERT_EQ(fs().Symlink(target, "l", m_ctx), OK);
    std::string got;
    ASSERT_EQ(fs().Readlink("l", got, m_ctx), OK);
    EXPECT_EQ(got, target);
    auto a = attr("l");
    EXPECT_TRUE(S_ISLNK(a.Mode));
    EXPECT_EQ(a.Size, target.size());
    EXPECT_EQ(fs().Symlink("x", "l", m_ctx), EEXIST);
}

TEST_P(PathFsContract, MknodMakesAPipe) {
    // The type bits choose the kind of node. A FIFO needs no privilege to make and ignores the
    // device number, so 0 will do.
    ASSERT_EQ(fs().Mknod("p", S_IFIFO | 0640, 0, m_ctx), OK);
    auto a = attr("p");
    EXPECT_TRUE(S_ISFIFO(a.Mode));
    EXPECT_EQ(a.Mode & 07777, 0640u);
}

TEST_P(PathFsContract, ExtendedAttributes) {
    create("f");
    ASSERT_EQ(fs().Mkdir("d", 0755, m_ctx), OK);
    for (const std::string path : {"f", "d"}) {
        SCOPED_TRACE(path);
        ASSERT_EQ(fs().SetXAttr(path, "user.one", ToBytes("first value"), 0, m_ctx), OK);
        ASSERT_EQ(fs().SetXAttr(path, "user.empty", {}, 0, m_ctx), OK);
        std::vector<std::byte> value;
        ASSERT_EQ(fs().GetXAttr(path, "user.one", value, m_ctx), OK);
        EXPECT_EQ(ToString(value), "first value");
        // value still holds "first value" from the read above, so this also proves that an empty
        // attribute clears the output and is told apart from a missing one, which gives ENODATA.
        ASSERT_EQ(fs().GetXAttr(path, "user.empty", value, m_ctx), OK);
        EXPECT_TRUE(value.empty());
        EXPECT_EQ(fs().GetXAttr(path, "user.none", value, m_ctx), ENODATA);

        EXPECT_EQ(fs().SetXAttr(path, "user.one", ToBytes("x"), XATTR_CREATE, m_ctx), EEXIST);
        EXPECT_EQ(fs().SetXAttr(path, "user.none", ToBytes("x"), XATTR_REPLACE, m_ctx), ENODATA);
        ASSERT_EQ(fs().SetXAttr(path, "user.one", ToBytes("second"), XATTR_REPLACE, m_ctx), OK);
        ASSERT_EQ(fs().GetXAttr(path, "user.one", value, m_ctx), OK);
        EXPECT_EQ(ToString(value), "second");

        std::vector<std::string> names;
        // user.none must be absent: the refused XATTR_REPLACE above may not have created it.
        ASSERT_EQ(fs().ListXAttr(path, names, m_ctx), OK);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"user.empty", "user.one"}));

        ASSERT_EQ(fs().RemoveXAttr(path, "user.one", m_ctx), OK);
        EXPECT_EQ(fs().RemoveXAttr(path, "user.one", m_ctx), ENODATA);
        // names still has two elements, so the call must replace the list and not add to it.
        ASSERT_EQ(fs().ListXAttr(path, names, m_ctx), OK);
        EXPECT_EQ(names, std::vector<std::string>{"user.empty"});
    }
}

TEST_P(PathFsContract, StatFsDescribesTheVolume) {
    auto st = fs().StatFs("");
    ASSERT_TRUE(st.has_value());
    EXPECT_GT(st->Blocks, 0u);
    EXPECT_GT(st->Bsize, 0u);
    // This is the limit for plain names, and the long-name tests below hold to it: 255 bytes pass
    // and 256 fail.
    EXPECT_EQ(st->NameLen, 255u);
}

// Names whose encrypted form needs the long-name side file: every operation must work on them.
class LongNames : public PathFsContract {};

TEST_P(LongNames, EveryOperationWorksOnLongNames) {
    // 255 is the longest name allowed. The first letters also fix the sorted order expected
    // further down: f, l, o, p.
    const std::string dir(200, 'D');
    const std::string file(255, 'f');
    const std::string other(176, 'o');
    ASSERT_EQ(fs().Mkdir(dir, 0755, m_ctx), OK);
    create(dir + "/" + file);
    EXPECT_TRUE(S_ISREG(attr(dir + "/" + file).Mode));
    EXPECT_EQ(list(dir), std::vector<std::string>{file});
    EXPECT_EQ(list(""), std::vector<std::string>{dir});

    ASSERT_EQ(fs().Chmod(dir + "/" + file, 0600, m_ctx), OK);
    ASSERT_EQ(fs().Utimens(dir + "/" + file, std::nullopt, fuse::Time(std::chrono::seconds(5)),
                           m_ctx),
              OK);
    ASSERT_EQ(fs().SetXAttr(dir + "/" + file, "user." + std::string(100, 'x'), ToBytes("v"), 0,
                            m_ctx),
              OK);
    std::vector<std::string> xnames;
    ASSERT_EQ(fs().ListXAttr(dir + "/" + file, xnames, m_ctx), OK);
    EXPECT_EQ(xnames, std::vector<std::string>{"user." + std::string(100, 'x')});

    // The two renames cross the length limit in both directions: long to short, where a name file
    // has to go, then short to long, where one has to appear.
    ASSERT_EQ(fs().Rename(dir + "/" + file, dir + "/short", 0, m_ctx), OK);
    EXPECT_EQ(list(dir), std::vector<std::string>{"short"});
    ASSERT_EQ(fs().Rename(dir + "/short", dir + "/" + other, 0, m_ctx), OK);
    EXPECT_EQ(list(dir), std::vector<std::string>{other});
    ASSERT_EQ(fs().Link(dir + "/" + other, dir + "/" + file, m_ctx), OK);
    ASSERT_EQ(fs().Symlink(file, dir + "/" + std::string(230, 'l'), m_ctx), OK);
    std::string target;
    ASSERT_EQ(fs().Readlink(dir + "/" + std::string(230, 'l'), target, m_ctx), OK);
    EXPECT_EQ(target, file);
    ASSERT_EQ(fs().Mknod(dir + "/" + std::string(190, 'p'), S_IFIFO | 0600, 0, m_ctx), OK);
    EXPECT_EQ(list(dir), (std::vector<std::string>{file, std::string(230, 'l'), other,
                                                   std::string(190, 'p')}));

    for (const auto& n : {file, other, std::string(230, 'l'), std::string(190, 'p')}) {
        ASSERT_EQ(fs().Unlink(dir + "/" + n, m_ctx), OK) << n.size();
    }
    EXPECT_EQ(list(dir), std::vector<std::string>{});
    ASSERT_EQ(fs().Rmdir(dir, m_ctx), OK);
    EXPECT_EQ(list(""), std::vector<std::string>{});
    // The encrypted harness accepts only an otherwise empty root here, so each entry, and then dir
    // itself, must be gone first.
    m_impl->expectNoStrayFiles();
}

TEST_P(LongNames, RenameFlagsKeepNameFilesRight) {
    const std::string longA(240, 'a');
    const std::string longB(210, 'b');
    create("short", 0601);
    create(longA, 0640);
    // No replacing: the existing long name and its name file stay as they were.
    EXPECT_EQ(fs().Rename("short", longA, fuse::kRenameNoReplace, m_ctx), EEXIST);
    EXPECT_EQ(attr(longA).Mode & 07777, 0640u);
    ASSERT_EQ(fs().Rename("short", longB, fuse::kRenameNoReplace, m_ctx), OK);
    EXPECT_EQ(list(""), (std::vector<std::string>{longA, longB}));

    // An exchange of a long and a short name: each name keeps naming its new entry.
    create("s", 0604);
    ASSERT_EQ(fs().Rename(longA, "s", fuse::kRenameExchange, m_ctx), OK);
    EXPECT_EQ(attr("s").Mode & 07777, 0640u);
    EXPECT_EQ(attr(longA).Mode & 07777, 0604u);
    // Before this swap longA holds 0604 and longB holds 0601, the file once called short;
    // afterwards they have traded places.
    ASSERT_EQ(fs().Rename(longA, longB, fuse::kRenameExchange, m_ctx), OK);
    EXPECT_EQ(attr(longB).Mode & 07777, 0604u);
    EXPECT_EQ(attr(longA).Mode & 07777, 0601u);
    EXPECT_EQ(list(""), (std::vector<std::string>{longA, longB, "s"}));

    for (const auto& n : {longA, longB, std::string("s")}) {
        ASSERT_EQ(fs().Unlink(n, m_ctx), OK) << n.size();
    }
    m_impl->expectNoStrayFiles();
}

TEST_P(LongNames, NameOver255BytesIsTooLong) {
    const std::string name(256, 'n');
    std::shared_ptr<nodefs::File> f;
    EXPECT_EQ(fs().Create(name, O_WRONLY | O_CREAT, 0644, f, m_ctx), ENAMETOOLONG);
    EXPECT_EQ(fs().Mkdir(name, 0755, m_ctx), ENAMETOOLONG);
    // A lookup too must answer ENAMETOOLONG and not ENOENT, although no such entry exists.
    EXPECT_EQ(getattrStatus(name), ENAMETOOLONG);
}

// gtest builds test names from param.name, so it has to be unique and made of letters, digits or
// underscores. LongNames is a suite of its own and needs its own instantiation.
INSTANTIATE_TEST_SUITE_P(Implementations, PathFsContract, ::testing::ValuesIn(Implementations()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Implementations, LongNames, ::testing::ValuesIn(Implementations()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace cryptfs::testing
