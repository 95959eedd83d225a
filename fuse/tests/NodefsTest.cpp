/*
 * Runs the inode table, the connector and the path layer in one process, with no mount or device.
 * The table is first tested alone; the other tests stack a connector on a path layer on an
 * in-memory file system and call the connector's operations directly. A lookup comes before any
 * request on a child node, because it returns the node id that the request must name. Results are
 * judged by status, by ids and by the paths the in-memory file system recorded.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "nodefs/FileSystemConnector.h"
#include "nodefs/HandleMap.h"
#include "pathfs/PathNodeFs.h"

namespace {

// The generation rises with each new registration, so a reused id still gives a pair not seen
// before: b held (3, 2) and c gets (3, 3). Registering b again only raises its count, so it takes
// two Forget calls of 1 to free id 3, and only the second returns true.
TEST(HandleMapTest, IdsStartAtTwoAndAreReusedWithNewGeneration) {
    nodefs::PortableHandleMap map;
    auto a = std::make_shared<nodefs::Handled>();
    auto b = std::make_shared<nodefs::Handled>();
    auto c = std::make_shared<nodefs::Handled>();
    EXPECT_EQ(map.Register(a), std::make_pair(uint64_t{2}, uint64_t{1}));
    EXPECT_EQ(map.Register(b), std::make_pair(uint64_t{3}, uint64_t{2}));
    EXPECT_EQ(map.Register(b), std::make_pair(uint64_t{3}, uint64_t{2}));  // count 2
    // Objects are counted, not registrations: three Register calls so far, but two objects.
    EXPECT_EQ(map.Count(), 2);
    EXPECT_FALSE(map.Forget(3, 1).first);
    EXPECT_TRUE(map.Forget(3, 1).first);
    // The last Forget also clears the id stored in the object, so b no longer claims the 3 that c
    // is about to take.
    EXPECT_EQ(b->handle, 0u);
    EXPECT_FALSE(map.Has(3));
    EXPECT_EQ(map.Decode(3), nullptr);
    EXPECT_EQ(map.Decode(999), nullptr);  // never handed out
    EXPECT_EQ(map.Register(c), std::make_pair(uint64_t{3}, uint64_t{3}));
}

// A path file system held in memory: path -> attributes.
class MemoryFs : public pathfs::DefaultFileSystem {
public:
    fuse::Status GetAttr(const std::string& path, fuse::Attr& out, const fuse::Context&) override {
        std::lock_guard lock(mu);
        auto it = entries.find(path);
        if (it == entries.end()) {
            return ENOENT;
        }
        out = it->second;
        return fuse::OK;
    }
    fuse::Status Unlink(const std::string& path, const fuse::Context&) override {
        std::lock_guard lock(mu);
        return entries.erase(path) ? fuse::OK : fuse::Status(ENOENT);
    }
    // Succeeds for any path without consulting the entries, so a wrong path shows up only in
    // lastOpened.
    fuse::Status Open(const std::string& path, uint32_t, std::shared_ptr<nodefs::File>& file,
                      const fuse::Context&) override {
        lastOpened = path;
        file = std::make_shared<nodefs::DefaultFile>();
        return fuse::OK;
    }
    // Records the path and leaves the stored mode alone; an empty lastChmod therefore means that
    // no named path got this far.
    fuse::Status Chmod(const std::string& path, uint32_t, const fuse::Context&) override {
        lastChmod = path;
        return fuse::OK;
    }
    // Replaces an existing entry of the same path, which is how a test turns a file into a
    // directory. Parents are neither created nor checked: "a/b" is just another key.
    void add(const std::string& path, uint32_t mode, uint64_t ino = 0) {
        fuse::Attr a;
        a.Mode = mode;
        a.Ino = ino;
        std::lock_guard lock(mu);
        entries[path] = a;
    }
    std::mutex mu;
    std::map<std::string, fuse::Attr> entries;
    std::string lastOpened, lastChmod;
};

class NodefsTest : public testing::Test {
protected:
    // The connector receives the options when it is constructed, so they must be complete before
    // this call. A second call in one test starts a fresh tree, and ids from the first mean
    // nothing to it.
    void build(nodefs::Options o = {}) {
        m_pathFs = pathfs::MakePathNodeFs(&m_fs, nullptr);
        m_connector = std::make_unique<nodefs::FileSystemConnector>(m_pathFs->Root(), &o);
    }
    fuse::InHeader header(uint64_t node) {
        fuse::InHeader h;
        h.NodeId = node;
        return h;
    }
    fuse::Status lookup(uint64_t parent, const std::string& name, fuse::EntryOut& out) {
        // Cleared first, so that values left from an earlier lookup cannot satisfy a check on this
        // one.
        out = fuse::EntryOut{};
        return m_connector->Lookup(nullptr, header(parent), name, out);
    }
    // The id must be live, since Decode gives null for an unknown one and the result is used
    // unchecked. The returned pointer owns nothing: it is good only while the connector or the
    // tree keeps the inode.
    pathfs::PathInode* node(uint64_t id) {
        auto h = m_connector->inodeMap().Decode(id);
        return static_cast<pathfs::PathInode*>(static_cast<nodefs::Inode*>(h.get())->node());
    }

    // Declared first and so destroyed last, because the path layer holds a plain pointer to it.
    MemoryFs m_fs;
    std::unique_ptr<pathfs::PathNodeFs> m_pathFs;
    std::unique_ptr<nodefs::FileSystemConnector> m_connector;
};

// A node's path comes from its chain of parents: "b" looked up under the id of "a" gives "a/b",
// with no leading slash, and the root is the empty string.
TEST_F(NodefsTest, PathsFollowTheTree) {
    build();
    m_fs.add("a", 040755);
    m_fs.add("a/b", 0100644);
    fuse::EntryOut e;
    ASSERT_EQ(lookup(1, "a", e), fuse::OK);
    const uint64_t a = e.NodeId;
    ASSERT_EQ(lookup(a, "b", e), fuse::OK);
    EXPECT_EQ(node(e.NodeId)->GetPath(), "a/b");
    EXPECT_EQ(e.Attr.Nlink, 1u);  // a regular file with no link count gets 1
    EXPECT_EQ(static_cast<pathfs::PathInode*>(m_pathFs->Root().get())->GetPath(), "");
}

// An unlinked node's fallback name is only a name: a real entry of that name stays unreached.
TEST_F(NodefsTest, UnlinkedNodeReachesNoPath) {
    build();
    m_fs.add("f", 0100644);
    fuse::EntryOut e;
    ASSERT_EQ(lookup(1, "f", e), fuse::OK);
    ASSERT_EQ(m_connector->Unlink(nullptr, header(1), "f"), fuse::OK);
    const std::string fallback = ".deleted.node{" + std::to_string(e.NodeId) + "}";
    EXPECT_EQ(node(e.NodeId)->GetPath(), fallback);

    // With this entry in place, a layer that used the fallback name as a path would succeed and
    // leave a trace. ENOENT together with empty records shows that the calls stop before they
    // reach the file system.
    m_fs.add(fallback, 0100644);
    pathfs::PathInode* n = node(e.NodeId);
    const fuse::Context ctx;
    EXPECT_EQ(n->Chmod(nullptr, 0600, ctx), ENOENT);
    EXPECT_EQ(m_fs.lastChmod, "");
    fuse::Attr a;
    EXPECT_EQ(n->GetAttr(a, nullptr, ctx), ENOENT);
    std::shared_ptr<nodefs::File> file;
    EXPECT_EQ(n->Open(0, ctx, file), ENOENT);
    EXPECT_EQ(m_fs.lastOpened, "");
}

TEST_F(NodefsTest, TypeChangeReplacesTheChild) {
    nodefs::Options o;
    // The second lookup names a child the connector already holds. It has to ask the file system
    // again, or the change from file to directory would go unnoticed.
    o.LookupKnownChildren = true;
    build(o);
    m_fs.add("x", 0100644);
    fuse::EntryOut e;
    ASSERT_EQ(lookup(1, "x", e), fuse::OK);
    const uint64_t file = e.NodeId;
    m_fs.add("x", 040755);
    ASSERT_EQ(lookup(1, "x", e), fuse::OK);
    // The first id still has a lookup outstanding, so it must go on meaning the old file; the
    // directory needs an id of its own.
    EXPECT_NE(e.NodeId, file);
    EXPECT_TRUE(e.Attr.IsDir());
}

TEST_F(NodefsTest, NegativeEntries) {
    build();
    fuse::EntryOut e;
    EXPECT_EQ(lookup(1, "none", e), ENOENT);
    nodefs::Options o;
    // With a negative timeout a miss is answered as success with node id 0, which lets the kernel
    // cache the absence for that time, here one second. Without one, the same miss is plain
    // ENOENT.
    o.NegativeTimeout = std::chrono::seconds(1);
    build(o);
    ASSERT_EQ(lookup(1, "none", e), fuse::OK);
    EXPECT_EQ(e.NodeId, 0u);
    EXPECT_EQ(e.EntryValid, 1u);
}

TEST_F(NodefsTest, DirectoryWithChildrenStaysInTreeAfterForget) {
    build();
    m_fs.add("d", 040755);
    m_fs.add("d/c", 0100644);
    fuse::EntryOut e;
    ASSERT_EQ(lookup(1, "d", e), fuse::OK);
    const auto first = std::make_pair(e.NodeId, e.Generation);
    ASSERT_EQ(lookup(first.first, "c", e), fuse::OK);
    // One lookup was made, so a count of 1 releases the id of "d", while its child "c" keeps the
    // node in the tree. The next lookup registers "d" again.
    m_connector->Forget(first.first, 1);
    ASSERT_EQ(lookup(1, "d", e), fuse::OK);
    // Compared as a pair because the freed id may be handed out again; only the generation is then
    // sure to differ.
    EXPECT_NE(std::make_pair(e.NodeId, e.Generation), first);
    m_connector->Forget(1, 1);  // the root only hears OnUnmount
    // The root, "d" and "c". The Forget on the root took nothing away.
    EXPECT_EQ(m_connector->inodeMap().Count(), 3);
}

TEST_F(NodefsTest, OpenedHandlesAndChmodThroughFile) {
    build();
    m_fs.add("f", 0100644);
    fuse::EntryOut e;
    ASSERT_EQ(lookup(1, "f", e), fuse::OK);
    fuse::OpenIn in{};
    in.hdr = header(e.NodeId);
    in.Flags = 1;  // write-only
    fuse::OpenOut out;
    ASSERT_EQ(m_connector->Open(nullptr, in, out), fuse::OK);
    EXPECT_EQ(out.Fh, 2u);
    EXPECT_EQ(m_fs.lastOpened, "f");
    // The open file answers ENOSYS for chmod, so the path operation runs.
    fuse::SetAttrIn set{};
    set.hdr = header(e.NodeId);
    // Valid says which fields of the request count, so only the mode is to change.
    set.Valid = fuse::FATTR_MODE;
    set.Mode = 0600;
    fuse::AttrOut attr;
    EXPECT_EQ(m_connector->SetAttr(nullptr, set, attr), fuse::OK);
    EXPECT_EQ(m_fs.lastChmod, "f");
    fuse::ReleaseIn rel{};
    rel.hdr = header(e.NodeId);
    rel.Fh = out.Fh;
    m_connector->Release(nullptr, rel);
    ASSERT_EQ(m_connector->Open(nullptr, in, out), fuse::OK);
    // Release gave handle 2 back, so the next open gets it again and not 3.
    EXPECT_EQ(out.Fh, 2u);
}

// Both layers of wrapping add to the open flags: 1 from the outer and 4 from the inner give 5. The
// test builds its own stack and borrows only header() from the fixture.
TEST_F(NodefsTest, WrappedFileIsUnwrappedWithMergedFlags) {
    class WrappingFs : public MemoryFs {
    public:
        fuse::Status Open(const std::string&, uint32_t, std::shared_ptr<nodefs::File>& file,
                          const fuse::Context&) override {
            auto inner = std::make_shared<nodefs::WithFlags>(
                std::make_shared<nodefs::DefaultFile>(), "inner", 4, 0);
            file = std::make_shared<nodefs::WithFlags>(inner, "outer", 1, 0);
            return fuse::OK;
        }
    } wrapping;
    wrapping.add("f", 0100644);
    auto pathFs = pathfs::MakePathNodeFs(&wrapping, nullptr);
    nodefs::FileSystemConnector connector(pathFs->Root(), nullptr);
    fuse::EntryOut e;
    ASSERT_EQ(connector.Lookup(nullptr, header(1), "f", e), fuse::OK);
    fuse::OpenIn in{};
    in.hdr = header(e.NodeId);
    fuse::OpenOut out;
    ASSERT_EQ(connector.Open(nullptr, in, out), fuse::OK);
    EXPECT_EQ(out.OpenFlags, 5u);
}

TEST_F(NodefsTest, RenameOfUnknownNameAndWithFlags) {
    build();
    fuse::RenameIn in{};
    in.hdr = header(1);
    in.Newdir = 1;
    EXPECT_EQ(m_connector->Rename(nullptr, in, "never", "other"), ENOENT);
    in.Flags = fuse::kRenameNoReplace;
    EXPECT_EQ(m_connector->Rename(nullptr, in, "never", "other"), ENOENT);
    // Flags the file systems cannot honour are refused before any lookup.
    for (const uint32_t flags : {fuse::kRenameNoReplace | fuse::kRenameExchange, 4u}) {
        in.Flags = flags;
        // "never" does not exist, so ENOENT here would mean that the names were examined before
        // the flags.
        EXPECT_EQ(m_connector->Rename(nullptr, in, "never", "other"), EINVAL) << flags;
    }
}

}  // namespace
