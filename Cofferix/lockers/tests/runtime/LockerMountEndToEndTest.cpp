/*
 * Mounts a real locker over FUSE and follows it from the first mount to a forced end. SetUp builds
 * a scratch folder holding the mount root and the cipher folder, then a locker wired to the real
 * file system exports. State changes arrive through the main loop, so the steps run that loop
 * until the expected state shows. TearDown ends whatever is still mounted before it deletes the
 * scratch folder.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <filesystem>
#include <fstream>

#include "api/testing/RecordingDoubles.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/runtime/LockerFsCalls.h"
#include "lockers/testing/BusyChild.h"
#include "lockers/testing/RuntimeHarness.h"
#include "mountwatch/MountInfo.h"

namespace {

using cofferix::LockerState;
using lockerstest::BusyChild;
namespace fs = std::filesystem;

// Whatever a test left: every locker volume below the scratch folder is detached.
void detachEverythingBelow(const std::string& base) {
    for (const mountwatch::MountEntry& entry : mountwatch::MountInfo::readOwn()) {
        // The added slash keeps a neighbour out: for base "/t/e2e.ab", a volume below "/t/e2e.abc"
        // does not match.
        if (entry.fileSystemType == "fuse.lockerfs" && entry.mountPoint.starts_with(base + "/")) {
            ::umount2(entry.mountPoint.c_str(), MNT_FORCE | MNT_DETACH);
        }
    }
}

// The harness over the real file system: libcryptfs.so, the build's Mounter, this process's
// mount table, a locker folder with a non-ASCII name on the build tree's disk.
class LockerMountEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        // Root skips the access check; another user needs both read and write on the device.
        if (::geteuid() != 0 && ::access("/dev/fuse", R_OK | W_OK) != 0) {
            GTEST_SKIP() << "no FUSE here";
        }
        const std::string templ = (fs::current_path() / "e2e.XXXXXX").string();
        // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated
        // buffer.
        std::vector<char> name(templ.begin(), templ.end());
        name.push_back('\0');
        ASSERT_TRUE(::mkdtemp(name.data()));
        m_base = name.data();
        h.watcher = std::make_shared<mountwatch::MountWatcher>();
        cofferix::MountRoot::Settings settings;
        settings.configured = QString::fromStdString(m_base + "/Vol\xc3\xbamenes");
        settings.uid = ::getuid();
        h.mountRoot = std::make_shared<cofferix::MountRoot>(settings, m_log.logger());
        m_folder = QUrl::fromLocalFile(QString::fromStdString(m_base) +
                                       QString::fromUtf8("/Tr\xc3\xa9sor \xe6\x97\xa5.locker"));
        QDir().mkpath(m_folder.toLocalFile() + "/encrypted");
        auto c = h.collaborators();
        c.fs = cofferix::LockerFsExports::shared();
        c.mounterFolder = COFFERIX_TEST_MOUNTER_DIR;
        h.locker = cofferix::Locker::create(m_folder, h.uuid, h.type, c);
        h.locker->addStateListener(h.listener);
    }

    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp; an empty base means nothing was
        // created.
        if (m_base.empty()) {
            return;
        }
        if (h.locker && h.locker->state() != LockerState::unmounted) {
            h.locker->unmount(true);
            dispatch::testing::runMainUntil(
                [&] { return h.locker->state() == LockerState::unmounted; },
                std::chrono::seconds(15));
        }
        // Must come before remove_all, which would otherwise walk into a mounted volume and delete
        // through it.
        detachEverythingBelow(m_base);
        std::error_code ignored;
        fs::remove_all(m_base, ignored);
    }

    bool waitFor(LockerState state, std::chrono::milliseconds bound = std::chrono::seconds(20)) {
        return dispatch::testing::runMainUntil([&] { return h.locker->state() == state; }, bound);
    }

    // Declared before the harness and so destroyed after it, because the mount root held there
    // logs through it.
    apitest::LogCapture m_log;
    lockerstest::RuntimeHarness h;
    std::string m_base;
    QUrl m_folder;
};

TEST_F(LockerMountEndToEnd, MountsReadsBackRefusesASoftUnmountWhileBusyAndEndsByForce) {
    h.startMount();
    ASSERT_TRUE(waitFor(LockerState::mounted)) << "state " << int(h.locker->state());
    EXPECT_EQ(h.mountedCalls, 1);
    const std::string point = h.locker->mountedPath().toStdString();
    EXPECT_NE(point.find("Vol\xc3\xbamenes/.0"), std::string::npos);

    const std::string file = point + "/notes \xc3\xa9.txt";
    // The temporary stream closes at the end of this statement, so the text is written out before
    // it is read back.
    std::ofstream(file) << "hello";
    std::string back;
    std::getline(std::ifstream(file), back);
    EXPECT_EQ(back, "hello");
    // The content reached the cipher folder encrypted.
    bool cipherFile = false;
    for (const auto& entry :
         fs::directory_iterator(m_folder.toLocalFile().toStdString() + "/encrypted")) {
        cipherFile =
            cipherFile || entry.path().filename().string().find("notes") == std::string::npos;
    }
    EXPECT_TRUE(cipherFile);

    const int busy = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(busy, 0);
    // A child working inside the volume: its folder is there, it waits on a pipe we hold.
    BusyChild child;
    ASSERT_TRUE(child.start(point));
    h.locker->unmount(false);
    // Waiting for mounted could succeed at once, before the refusal. Four recorded states prove
    // the round trip: mounting, mounted, unmounting, mounted.
    ASSERT_TRUE(h.waitForStates(4));
    EXPECT_EQ(h.listener->states.back(), LockerState::mounted);
    EXPECT_TRUE(h.locker->wantsToBeSoftlyUnmounted());

    bool toldAsked = false;
    // Starts from false, so a true value shows both that the callback ran and that it was told the
    // unmount was asked for.
    h.locker->onLockerUnmounted = [&](bool asked) { toldAsked = asked; };
    h.locker->unmount(true);
    // The descriptor and the child still hold the volume here; releasing them earlier would let a
    // soft unmount pass too.
    ASSERT_TRUE(waitFor(LockerState::unmounted, std::chrono::seconds(5)));
    ::close(busy);
    child.stop();
    EXPECT_TRUE(toldAsked);
    EXPECT_FALSE(fs::exists(point));
    EXPECT_EQ(h.completionCalls, 0);
}

}  // namespace
