#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cxfs/FileInfo.h"
#include "support/CloudFixture.h"
#include "support/LockerFolder.h"
#include "sync/TreeMetadataNode.h"
#include "sync/journal/Journal.h"

namespace cxcore::sync::test {

using cxsync::test::Volume;

// The emulator's user and locker of CloudFixture, held as a member.
struct CloudUser : cxtest::CloudFixture {
    void TestBody() override {}
};

// A locker folder (ext4 or a mounted locker) with its journal, and a user of the emulator's cloud
// storage that owns the locker.
class TransferFixture : public testing::TestWithParam<Volume> {
protected:
    TransferFixture();

    const cxuuid::LockerID& lockerId() const { return m_cloud.m_locker; }
    cxfs::AbsolutePath path(const std::string& relative) const { return m_folder / relative; }
    cxfs::FileInfo info(const std::string& relative) const;
    std::string content(const std::string& relative) const;

    // A file node whose content is encrypted under a fresh key and stored as an object of the
    // locker (the object's bytes can be replaced for corruption cases).
    cxsync::TreeMetadataNode remoteFile(const std::string& relative, const std::string& plain,
                                        std::int64_t modtime = 1600000000) const;
    // The node's offloaded placeholder with its journal record, as a sync leaves it.
    cxfs::FileInfo placeholder(const cxsync::TreeMetadataNode& node, cxfs::PinState pinState);
    // The node's file with its content present, identity and pin state set, and its record.
    cxfs::FileInfo syncedFile(const cxsync::TreeMetadataNode& node, const std::string& plain,
                              cxfs::PinState pinState);
    cxsync::journal::FileRecord recordOf(const cxsync::TreeMetadataNode& node,
                                         const cxfs::FileInfo& file) const;
    // Requests to the object downloads of this user.
    std::size_t downloads() const;

    cxsync::test::LockerFolder m_folder{GetParam()};
    CloudUser m_cloud;
    std::shared_ptr<cxsync::journal::Journal> m_journal;
};

}  // namespace cxcore::sync::test
