/*
 * Checks the table that gives handles of one inode a shared entry, and the serialiser that lets
 * concurrent reads through by offset. The table tests register and unregister inodes and watch the
 * open-file count, the entry's ID and the counter of exclusive content locks, first on one thread,
 * then on eight. In the ordering tests each reader thread blocks in Wait, appends its offset to a
 * list under a mutex and calls Done, while the main thread decides when the stream counts as
 * quiet. Reads are started one after another so that their arrival order is known.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include "TestUtil.h"
#include "internal/openfiletable/OpenFileTable.h"
#include "internal/openfiletable/SerializeReads.h"
#include "internal/tlog/Log.h"

namespace cryptfs::openfiletable {
namespace {

QIno qinoOf(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(stat(p.c_str(), &st), 0);
    return QIno::FromStat(st);
}

TEST(OpenFileTable, HandlesOfOneInodeShareOneEntry) {
    Table t;
    EXPECT_EQ(t.CountOpenFiles(), 0u);
    const QIno a{1, 100};
    auto e1 = t.Register(a);
    auto e2 = t.Register(a);
    EXPECT_EQ(e1, e2);
    e1->ID = std::vector<uint8_t>(16, 7);
    t.Register(QIno{2, 100});
    EXPECT_EQ(t.CountOpenFiles(), 2u) << "same inode number on another device";
    // Two Registers of this inode need two Unregisters: the first leaves the entry in place, the
    // second drops it, so the count goes 2, 2, 1.
    t.Unregister(a);
    EXPECT_EQ(t.CountOpenFiles(), 2u);
    t.Unregister(a);
    EXPECT_EQ(t.CountOpenFiles(), 1u);
    auto fresh = t.Register(a);
    EXPECT_NE(fresh, e1);
    EXPECT_TRUE(fresh->ID.empty()) << "the next open reads the header again";
}

TEST(OpenFileTable, HardLinksShareTheEntry) {
    testutil::TempDir dir;
    const auto one = dir.path() / "one", two = dir.path() / "two";
    std::ofstream(one) << "x";
    ASSERT_EQ(link(one.c_str(), two.c_str()), 0);
    Table t;
    EXPECT_EQ(t.Register(qinoOf(one)), t.Register(qinoOf(two)));
    EXPECT_EQ(t.CountOpenFiles(), 1u);
}

TEST(OpenFileTable, ExclusiveContentLocksAreCounted) {
    Table t;
    auto e = t.Register(QIno{1, 1});
    const uint64_t before = t.WriteOpCount();
    e->ContentLock.RLock();
    e->ContentLock.RUnlock();
    EXPECT_EQ(t.WriteOpCount(), before);
    {
        // The counter rises when the exclusive lock is taken, not when it is released, so the
        // holder already sees the new value.
        std::unique_lock lock(e->ContentLock);
        EXPECT_EQ(t.WriteOpCount(), before + 1) << "seen by the holder";
    }
    std::shared_lock shared(e->ContentLock);
    EXPECT_EQ(t.WriteOpCount(), before + 1);
}

TEST(OpenFileTable, ConcurrentOpensAndWritesBalance) {
    Table t;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; i++) {
        threads.emplace_back([&t, i] {
            for (int k = 0; k < 500; k++) {
                // Eight threads share three inodes, so entries are created, shared and dropped
                // over and over while others use them.
                const QIno q{1, static_cast<uint64_t>(k % 3)};
                auto e = t.Register(q);
                if (i % 2 == 0) {
                    std::unique_lock lock(e->ContentLock);
                } else {
                    std::shared_lock lock(e->ContentLock);
                    // Shared holders of ContentLock can run side by side, so the ID needs a lock
                    // of its own: without it two of them could assign the vector at once.
                    std::lock_guard idLock(e->IDLock);
                    if (e->ID.empty()) {
                        e->ID.assign(16, 1);
                    }
                }
                t.Unregister(q);
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(t.CountOpenFiles(), 0u);
    // Threads 0, 2, 4 and 6 each lock exclusively 500 times, which gives 2000; the shared locks of
    // the other four add nothing. The total also includes locks on entries that are gone by now.
    EXPECT_EQ(t.WriteOpCount(), 4u * 500);
}

TEST(OpenFileTableDeath, UnregisterOfUnknownInodeStops) {
    testutil::UseThreadsafeDeathTests();
    Table t;
    EXPECT_DEATH(t.Unregister(QIno{9, 9}), "Unregister of unknown inode");
}

// Reads that record the order in which the serialiser let them through.
class SerializerOrder : public ::testing::Test {
protected:
    // A quiet period that never passes by itself: the test says when the stream pauses.
    serializer m_s{std::chrono::hours(1)};
    std::mutex m_mutex;
    std::vector<int64_t> m_order;
    std::vector<std::thread> m_readers;

    // Returns once the new read is stored or some read has gone through. The second condition is
    // for the read that fills the slots: it forces a release, so the count of stored reads may not
    // stay at before + 1 long enough to be seen.
    void startRead(int64_t offset) {
        const size_t before = m_s.Stored();
        m_readers.emplace_back([this, offset] {
            m_s.Wait(offset, 4096);
            {
                std::lock_guard lock(m_mutex);
                m_order.push_back(offset);
            }
            m_s.Done();
        });
        waitFor([&] { return m_s.Stored() == before + 1 || ran() > 0; });
    }
    size_t ran() {
        std::lock_guard lock(m_mutex);
        return m_order.size();
    }
    template <typename F>
    static void waitFor(F done) {
        for (int i = 0; i < 20000 && !done(); i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done());
    }
    // Lets the held reads through one at a time. Waiting for exactly one more recorded offset
    // before the next QuietNow makes the order of the list the order of release.
    void releaseAll(size_t total) {
        while (ran() < total) {
            const size_t n = ran();
            m_s.QuietNow();
            waitFor([&] { return ran() == n + 1; });
        }
    }
    void TearDown() override {
        // The readers use members of the fixture, so they must end before those are destroyed. A
        // reader still held in Wait would block this join, which is why the tests release all
        // reads first.
        for (auto& t : m_readers) {
            t.join();
        }
    }
};

TEST_F(SerializerOrder, LowestOffsetFirstAfterAPause) {
    for (int64_t off : {8192, 0, 4096}) {
        startRead(off);
    }
    EXPECT_EQ(ran(), 0u);
    releaseAll(3);
    EXPECT_EQ(m_order, (std::vector<int64_t>{0, 4096, 8192}));
}

TEST_F(SerializerOrder, FullSlotsReleaseTheLowestAtOnce) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    tlog::warnLog.SetOutput(fds[1]);
    // The lowest offset comes last, so finding 0 at the front of the list shows that the forced
    // release goes by offset and not by arrival.
    const std::vector<int64_t> offsets = {5, 3, 9, 1, 7, 2, 8, 4, 6, 0};
    for (int64_t off : offsets) {
        startRead(off * 4096);
    }
    waitFor([&] { return ran() == 1; });
    // The logger goes back to standard error before the write end is closed, so that no later
    // warning is sent to a closed descriptor.
    tlog::warnLog.SetOutput(STDERR_FILENO);
    close(fds[1]);
    char buf[200] = {};
    const ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    EXPECT_EQ(std::string(buf, n > 0 ? n : 0), "serialize_reads: queue full, forcing unblock\n");
    EXPECT_EQ(m_order.front(), 0);
    // One of the ten reads has already run, so this takes nine more rounds.
    releaseAll(offsets.size());
    EXPECT_TRUE(std::is_sorted(m_order.begin(), m_order.end()));
}

TEST(Serializer, WithoutInitReadsAreNotHeld) {
    Wait(0, 10);  // returns at once
    Done();
    SUCCEED();
}

}  // namespace
}  // namespace cryptfs::openfiletable
