// Thumbnail records of single nodes from a real icon cache file.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cxcrypto/Hash.h"
#include "cxlisting/ListFilesUtils.h"
#include "icons_db/IconDB.h"
#include "support/TempDir.h"

namespace {

using cxcore::IconDB;
using cxcore::utils::createThumbnailInfo;

// GoogleTest builds a new fixture for each test, so no test sees entries that another one stored.
class ThumbnailInfoTest : public ::testing::Test {
protected:
    cxfs::AbsolutePath file() const { return cxfs::AbsolutePath(m_dir.path() / "icons.db"); }

    // The hash is taken over a text built from the node id, not over the icon bytes, so two nodes
    // with equal icons still get different hashes.
    void store(const cxuuid::NodeID& node, std::vector<std::uint8_t> icon) const {
        const std::string content = "content of " + node.toString();
        m_db->set(cxcs::v1::IconPreview{node.bytes(), std::move(icon),
                                        cxcrypto::sha1::calculateSha1(std::as_bytes(
                                            std::span(content.data(), content.size())))});
    }

    cxtest::TempDir m_dir;
    // This initializer calls file(), which reads m_dir, so m_dir has to stay declared above it.
    // Destruction runs the other way round and drops this reference to the cache before the
    // directory object goes.
    std::shared_ptr<IconDB> m_db = IconDB::create(file());
};

TEST_F(ThumbnailInfoTest, CachedNodeGivesItsThumbnail) {
    const cxuuid::NodeID node(cxuuid::makeUuidV4());
    const cxuuid::NodeID other(cxuuid::makeUuidV4());
    store(node, {0xff, 0xd8, 0x01, 0xff, 0xd9});
    // With a second entry present, a lookup that ignored the id could return {0x02} and be
    // noticed.
    store(other, {0x02});

    const cxcore::ThumbnailInfo info = createThumbnailInfo(m_db, node);

    EXPECT_EQ(info.id, node.toString());
    EXPECT_EQ(info.icon, std::optional(std::vector<std::uint8_t>{0xff, 0xd8, 0x01, 0xff, 0xd9}));
    EXPECT_FALSE(info.error);
}

TEST_F(ThumbnailInfoTest, NodeWithoutEntryOrWithoutCacheHasNoIcon) {
    const cxuuid::NodeID node(cxuuid::makeUuidV4());
    store(cxuuid::NodeID(cxuuid::makeUuidV4()), {0x02});

    // The second pass hands over a null cache and expects the same record as a cache that lacks
    // the node: the id alone, with neither icon nor error.
    for (const std::shared_ptr<IconDB>& db : {m_db, std::shared_ptr<IconDB>()}) {
        const cxcore::ThumbnailInfo info = createThumbnailInfo(db, node);
        EXPECT_EQ(info.id, node.toString());
        EXPECT_FALSE(info.icon);
        EXPECT_FALSE(info.error);
    }
}

TEST_F(ThumbnailInfoTest, FailureOfTheCacheReachesTheCaller) {
    const cxuuid::NodeID node(cxuuid::makeUuidV4());
    store(node, {0x01});
    SQLite::Database other(file().utf8(), SQLite::OPEN_READWRITE);
    // While this second connection holds the exclusive lock, the read through m_db fails. The
    // SQLite exception has to come out of createThumbnailInfo rather than end up in the record's
    // error field.
    other.exec("BEGIN EXCLUSIVE");

    EXPECT_THROW(createThumbnailInfo(m_db, node), SQLite::Exception);

    other.exec("ROLLBACK");
    // The same m_db finds the icon once the lock is gone, so the failed read did not spoil the
    // open handle.
    EXPECT_TRUE(createThumbnailInfo(m_db, node).icon);
}

}  // namespace
