/*
 * Tests how a locker gets its uuid and mount path when it is created, and what is put right before
 * the mount starts: a missing item is fetched, a missing configuration is written, a missing
 * folder is created in the core. These cases run on a harness whose file system double holds a
 * mount open until it is told to finish, so a test can inspect the state at the mount call and
 * then end it. Smaller groups cover the FUSE check, listeners, the raw state names and the
 * comparison of modification times.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>

#include "dispatch/testing/MainLoop.h"
#include "lockers/records/ConfigReaderWriter.h"
#include "lockers/records/LockerFileError.h"
#include "lockers/records/LockerPaths.h"
#include "lockers/testing/LockerFolders.h"
#include "lockers/testing/RuntimeHarness.h"

namespace {

using cofferix::CommonError;
using cofferix::Locker;
using lockerstest::LockerFolders;
using lockerstest::RuntimeHarness;

struct InitRow {
    const char* name;
    // The configuration file's bytes; none: no file. "<folder>": a folder in its place.
    std::optional<QByteArray> config;
    // The uuid handed in by the caller, which is used when the folder has no configuration.
    std::optional<QString> given;
    // The uuid made; none: creation fails with configParsingFailed.
    std::optional<QString> uuid;
};

// Makes GoogleTest print a failing row by its name rather than by its bytes.
void PrintTo(const InitRow& row, std::ostream* out) {
    *out << row.name;
}

class LockerInitialiser : public testing::TestWithParam<InitRow> {};

TEST_P(LockerInitialiser, TakesTheUuidOrRefusesBeforeAnyPath) {
    const InitRow& row = GetParam();
    // A fresh harness for each row: the root starts empty, so the first locker gets index 0 and a
    // refused one can be shown to leave nothing behind.
    RuntimeHarness h;
    LockerFolders folders;
    QUrl folder = folders.makeFolder(QStringLiteral("Case.locker"));
    if (row.config && *row.config == "<folder>") {
        // Something exists at the configuration's path but cannot be read as a file. That must be
        // refused, not treated like a missing configuration.
        QDir().mkpath(cofferix::LockerPaths(folder).configPath());
    } else if (row.config) {
        folder = folders.makeLocker(QStringLiteral("Case.locker"), *row.config);
    }
    if (!row.uuid) {
        // The check that follows must include hidden entries, because mount folders begin with a
        // dot and a plain listing would miss them.
        EXPECT_ANY_THROW(h.makeLocker(folder, row.given));
        // Nothing was made below the root for it.
        EXPECT_TRUE(QDir(QString::fromStdString(h.root))
                        .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        return;
    }
    const auto locker = h.makeLocker(folder, row.given);
    EXPECT_EQ(locker->uuid(), *row.uuid);
    // The path is built from the root, a dot, the index, the uuid and the suffix. The uuid goes
    // into it as it stands, which is why a malformed one has to be refused earlier.
    EXPECT_EQ(locker->mountedPath(),
              QString::fromStdString(h.root) + "/.0" + *row.uuid + ".locker");
}

// A GUID in capitals comes out in lower case. One that is present but wrong, a number or a text
// with slashes, ends the creation instead of being replaced by a new uuid, and the caller's uuid
// is held to the same rule as the file's.
INSTANTIATE_TEST_SUITE_P(
    Table, LockerInitialiser,
    testing::Values(
        InitRow{"UpperCaseGuid", QByteArray(R"({"GUID":"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE"})"),
                std::nullopt, QStringLiteral("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee")},
        InitRow{"ConfigurationIsAFolder", QByteArray("<folder>"), std::nullopt, std::nullopt},
        InitRow{"GuidIsANumber", QByteArray(R"({"GUID":1})"), std::nullopt, std::nullopt},
        InitRow{"NoConfigurationTakesTheGivenUuid", std::nullopt,
                QStringLiteral("11111111-2222-4333-8444-555555555555"),
                QStringLiteral("11111111-2222-4333-8444-555555555555")},
        InitRow{"GuidEscapesTheRoot", QByteArray(R"({"GUID":"../../x"})"), std::nullopt,
                std::nullopt},
        InitRow{"GivenUuidEscapesTheRoot", std::nullopt, QStringLiteral("../../x"), std::nullopt}),
    [](const testing::TestParamInfo<InitRow>& info) { return std::string(info.param.name); });

TEST(LockerInitialiser, NoUuidAnywhereMakesANewOne) {
    RuntimeHarness h;
    LockerFolders folders;
    const auto locker = h.makeLocker(folders.makeFolder(QStringLiteral("New.locker")));
    EXPECT_EQ(locker->uuid(), locker->uuid().toLower());
    // 32 hex digits and 4 hyphens, so without the braces that QUuid adds by default.
    EXPECT_EQ(locker->uuid().size(), 36);
}

TEST(LockerInitialiser, OneUuidInTwoFoldersGetsIndicesZeroAndOne) {
    RuntimeHarness h;
    LockerFolders folders;
    const QByteArray config = QByteArray(R"({"GUID":")") + h.uuid.toUtf8() + "\"}";
    // The first locker is kept while the second is made, so both need a path for the same uuid at
    // once. The index after the dot is what keeps the paths apart.
    const auto first = h.makeLocker(folders.makeLocker(QStringLiteral("A.locker"), config));
    const auto second = h.makeLocker(folders.makeLocker(QStringLiteral("B.locker"), config));
    const QString root = QString::fromStdString(h.root);
    EXPECT_EQ(first->mountedPath(), root + "/.0" + h.uuid + ".locker");
    EXPECT_EQ(second->mountedPath(), root + "/.1" + h.uuid + ".locker");
}

TEST(LockerInitialiser, AnItemFoundAfterOneFetchMountsAndLeavesTheConfigurationAsItWas) {
    RuntimeHarness h;
    // The unusual spaces and the final newline are deliberate: a configuration parsed and written
    // again would hardly keep them, so the byte comparison below reveals a rewrite.
    const QByteArray written = QByteArray("{ \"GUID\" : \"") + h.uuid.toUtf8() + "\" }\n";
    const QString config = cofferix::LockerPaths(h.folder).configPath();
    LockerFolders::writeFile(config, written);
    // The items move to what the next fetch will bring, so the first lookup finds nothing. The
    // clear afterwards is needed because a moved-from container is not certain to be empty.
    h.items->onFetch = std::move(h.items->m_items);
    h.items->m_items.clear();
    h.startMount();
    ASSERT_TRUE(h.waitForMountCall(1));
    EXPECT_EQ(h.items->fetches, 1);
    EXPECT_EQ(LockerFolders::readFile(config), written);
    // Ends the mount that the double is holding open, with exit code 0.
    h.finish(0);
}

TEST(LockerInitialiser, AnItemStillMissingAfterTheFetchIsItemNotFound) {
    RuntimeHarness h;
    // With onFetch left unset, the fetch brings nothing either. The locker must then give up after
    // one fetch, without repeating it and without reaching the mount call.
    h.items->m_items.clear();
    h.startMount();
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return h.completionCalls == 1; }));
    EXPECT_EQ(h.error, CommonError::Case::itemNotFound);
    EXPECT_EQ(h.items->fetches, 1);
    EXPECT_EQ(h.fs->mountCalls(), 0u);
}

TEST(LockerInitialiser, AFolderWithoutConfigurationGetsOneFromItsItemThenMounts) {
    RuntimeHarness h;
    LockerFolders folders;
    const QUrl folder = folders.makeFolder(QStringLiteral("Bare.locker"));
    // A bare folder cannot supply a uuid, so the harness item's uuid is passed in; that is how the
    // locker finds the item from which the configuration is written.
    h.locker = h.makeLocker(folder, h.uuid);
    h.locker->addStateListener(h.listener);
    h.locker->prepareAndMount(CXSecretBytes(), [&] { ++h.mountedCalls; }, {});
    // The configuration is read while the mount call is still held, which shows that it was
    // written before the mount and not after it.
    ASSERT_TRUE(h.waitForMountCall(1));
    EXPECT_EQ(cofferix::ConfigReaderWriter(folder).lockerId(), h.uuid.toStdString());
    h.finish(0);
}

}  // namespace

namespace {

TEST(LockerInitialiser, AMissingFolderIsCreatedInTheCoreThenMounted) {
    RuntimeHarness h(cofferix::LockerType::cloud);
    LockerFolders folders;
    // Only a path: the folder is not made here, and its absence is what sends the locker to the
    // core.
    const QUrl folder = QUrl::fromLocalFile(folders.root() + QStringLiteral("/Fresh.locker"));
    std::vector<cofferix::LockerCreateProperties> created;
    auto c = h.collaborators();
    // Takes the place of the core. It records the request and makes the folders before it answers,
    // because the mount that follows needs them on disk.
    c.createLocker = [&](cofferix::LockerCreateProperties properties) {
        created.push_back(properties);
        // What the core does: the locker's folder with its cipher folder.
        QDir().mkpath(folder.toLocalFile() + QStringLiteral("/encrypted"));
        return rx::Observable<CXLockerCreateRes>::create([](rx::Observer<CXLockerCreateRes> o) {
            o.onNext(CXLockerCreateRes(std::nullopt, std::nullopt));
            o.onCompleted();
        });
    };
    h.locker = Locker::create(folder, h.uuid, h.type, c);
    h.locker->addStateListener(h.listener);
    h.locker->prepareAndMount(CXSecretBytes(), [&] { ++h.mountedCalls; }, {});
    ASSERT_TRUE(h.waitForMountCall(1));
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].itemId, h.uuid);
    // The item's name is the folder's name without its suffix: "Fresh.locker" gives "Fresh".
    EXPECT_EQ(created[0].name, QStringLiteral("Fresh"));
    EXPECT_TRUE(created[0].isRemote);
    // 32 bytes, a 256-bit key, made for the new locker although the caller passed an empty secret.
    EXPECT_EQ(created[0].volumeKey.size(), 32u);
    EXPECT_EQ(h.items->fetches, 1);
    h.finish(0);
}

struct FuseRow {
    const char* name;
    // Text in the form of /proc/filesystems: an optional "nodev", a tab, then the file system's
    // name.
    const char* filesystems;
    bool device;
    bool available;
};

void PrintTo(const FuseRow& row, std::ostream* out) {
    *out << row.name;
}

class FuseAvailability : public testing::TestWithParam<FuseRow> {};

TEST_P(FuseAvailability, NeedsTheFileSystemAndTheDevice) {
    LockerFolders folders;
    const QString list = folders.root() + QStringLiteral("/filesystems");
    LockerFolders::writeFile(list, GetParam().filesystems);
    // Any character device stands in for the FUSE device.
    const QString device =
        GetParam().device ? QStringLiteral("/dev/null") : folders.root() + QStringLiteral("/fuse");
    // Both paths are arguments, so the result does not depend on whether this machine has FUSE.
    EXPECT_EQ(cofferix::isFuseAvailable(list.toStdString(), device.toStdString()),
              GetParam().available);
}

// NoFuseLine still holds "fuseblk": the name must match as a whole, and a search for "fuse" within
// the text would wrongly succeed.
INSTANTIATE_TEST_SUITE_P(
    Table, FuseAvailability,
    testing::Values(FuseRow{"Both", "nodev\tsysfs\nnodev\tfuse\n\tfuseblk\n", true, true},
                    FuseRow{"NoFuseLine", "nodev\tsysfs\n\tfuseblk\n", true, false},
                    FuseRow{"NoDevice", "nodev\tfuse\n", false, false}),
    [](const testing::TestParamInfo<FuseRow>& info) { return std::string(info.param.name); });

TEST(LockerInitialiser, ARemovedListenerIsToldNoMore) {
    RuntimeHarness h;
    h.startMount();
    ASSERT_TRUE(h.waitForMountCall(1));
    auto second = std::make_shared<lockerstest::RecordingListener>();
    h.locker->addStateListener(second);
    h.locker->removeStateListener(h.listener.get());
    // The mount table now lists the point, and this is what moves the locker from mounting to
    // mounted.
    h.tableLists(h.locker->mountedPath().toStdString());
    // The one state is the one received before the removal. The second listener, added while
    // mounting, is told of the next change only and not of the current state.
    EXPECT_EQ(h.listener->states.size(), 1u);
    EXPECT_EQ(second->states, std::vector<cofferix::LockerState>{cofferix::LockerState::mounted});
    // A listener that is gone is skipped.
    second.reset();
    h.fs->finish(0);
    // Reaching unmounted makes the locker tell its listeners once more, now that the second one no
    // longer exists.
    dispatch::testing::runMainUntil(
        [&] { return h.locker->state() == cofferix::LockerState::unmounted; });
}

}  // namespace

namespace {

TEST(LockerState, RawValuesGoBothWaysAndNothingElseIsAState) {
    for (const auto state : {cofferix::LockerState::unmounted, cofferix::LockerState::mounting,
                             cofferix::LockerState::mounted, cofferix::LockerState::unmounting}) {
        EXPECT_EQ(cofferix::lockerStateFromRaw(cofferix::rawValue(state)), state);
    }
    EXPECT_EQ(cofferix::rawValue(cofferix::LockerState::unmounting), "unmounting");
    // Names are matched with their case, and an unknown or empty name gives no state rather than a
    // default.
    EXPECT_EQ(cofferix::lockerStateFromRaw("Mounted"), std::nullopt);
    EXPECT_EQ(cofferix::lockerStateFromRaw(""), std::nullopt);
}

}  // namespace

namespace {

TEST(IsModified, ComparesModificationTimesAndThrowsForAFileThatCannotBeRead) {
    LockerFolders folders;
    const QString older = folders.root() + QStringLiteral("/older");
    const QString newer = folders.root() + QStringLiteral("/newer");
    LockerFolders::writeFile(older, "a");
    LockerFolders::writeFile(newer, "b");
    // Two files written in quick succession can get the same time, so the older one is set to 1000
    // seconds after the epoch. UTIME_OMIT leaves its access time alone.
    const timespec times[2] = {{0, UTIME_OMIT}, {1000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, older.toLocal8Bit().constData(), times, 0), 0);
    EXPECT_TRUE(cofferix::isModified(QUrl::fromLocalFile(newer), QUrl::fromLocalFile(older)));
    EXPECT_FALSE(cofferix::isModified(QUrl::fromLocalFile(older), QUrl::fromLocalFile(newer)));
    // Equal times count as not modified: the first file has to be strictly newer than the second.
    EXPECT_FALSE(cofferix::isModified(QUrl::fromLocalFile(older), QUrl::fromLocalFile(older)));
    EXPECT_THROW(cofferix::isModified(QUrl::fromLocalFile(folders.root() + "/none"),
                                      QUrl::fromLocalFile(older)),
                 cofferix::LockerFileError);
}

}  // namespace
