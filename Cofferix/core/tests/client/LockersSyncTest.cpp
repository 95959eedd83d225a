// Lockers, listing and sync with the real core library and the emulator.
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QUuid>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "StreamRecorder.h"
#include "VexoLogger/Logger.h"
#include "client/RealCore.h"
#include "core/CXCoreDeleteLockerService.h"
#include "core/CXCoreListFilesService.h"
#include "core/CXCoreSessionServices.h"
#include "core/CXCoreSyncService.h"
#include "core/testing/BackgroundItemRemoval.h"
#include "core/testing/CountingReconciler.h"
#include "core/testing/RecordingProgress.h"
#include "cxinterface/CXCxcoreInterface.h"
#include "cxinterface/CXIdentityCrypto.h"
#include "dispatch/SerialQueue.h"

namespace {

using namespace cofferix;
using clienttest::RealCore;
using coretest::onlyValue;
using coretest::StreamRecorder;
namespace fs = std::filesystem;

// The sync runners' queue, on which they subscribe to the sync calls.
dispatch::SerialQueue& syncRunnerQueue() {
    // Allocated once and never deleted, so work that is still queued when the process exits does
    // not meet a destroyed queue.
    static auto* const queue = new dispatch::SerialQueue("com.lockerSynRunner.queue");
    return *queue;
}

// Each case here calls signIn() before createLocker(), and the helpers then work through the
// m_client that the base's SetUp made.
class RealLockers : public RealCore {
protected:
    // A new locker in the core, failing the test unless it is made.
    QString createLocker(bool remote) {
        // A fresh id for each call keeps lockers of different cases apart. The expectations below
        // do not return early, so a failed creation marks the case as failed but still hands back
        // this id.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto box = CXIdentityCrypto::generateX25519KeyPair();
        auto signing = CXIdentityCrypto::generateEd25519KeyPair();
        EXPECT_TRUE(box.ok() && signing.ok());
        const auto created = onlyValue(CXCoreCreateLockerService(m_client).createLocker(
            {id, QStringLiteral("Photos"), remote, CXIdentityCrypto::randomBytes(32),
             std::move(box).value().secretKey, std::move(signing).value().secretKey}));
        EXPECT_TRUE(created.has_value() && created->locker.has_value());
        return id;
    }
    // The returned observable does its subscribing on syncRunnerQueue() and not on the thread of
    // the test, which stays free to poll or sign out while the sync runs. A case that does not
    // look at progress passes a null listener.
    rx::Observable<CXCoreSyncResult> sync(const QString& id, const QString& folder,
                                          std::shared_ptr<SyncProgressListenerProtocol> listener) {
        return CXCoreSyncService(m_client)
            .syncNoLoad(id, folder, std::move(listener))
            .subscribeOn(rx::SerialScheduler(syncRunnerQueue()));
    }
    // A failed open returns from this helper only; the calling case runs on, marked as failed. The
    // content reaches the disk when the QFile is destroyed at the end, so a sync started after the
    // call sees the whole file.
    static void writeFile(const QString& path, const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Sorted, so that a case can compare with a fixed list whatever order the files were
    // transferred in.
    static std::vector<QString> paths(const std::vector<CXCoreSyncFileResult>& files) {
        std::vector<QString> out;
        for (const auto& file : files) {
            out.push_back(file.path);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // Asks the core interface directly instead of going through m_client. A locker that is still
    // in the list but flagged as deleted counts as not listed.
    static bool isListed(const QString& id) {
        const auto lockers = CXCxcoreInterface::get()->lockerList();
        EXPECT_FALSE(lockers.error.has_value());
        return std::any_of(lockers.lockers.begin(), lockers.lockers.end(), [&](const auto& l) {
            return l.properties.itemId == id.toStdString() && !l.properties.deleted;
        });
    }
};

TEST_F(RealLockers, CloudDeleteRemovesTheItemAndThenTheEmptyFolder) {
    signIn();
    const QString id = createLocker(true);
    EXPECT_TRUE(isListed(id));
    // A locker with remote set to false is made as well; whether that worked is checked inside
    // createLocker().
    EXPECT_FALSE(createLocker(false).isEmpty());

    const QString home = scratchFolder("home");
    const fs::path parent =
        fs::path(home.toStdString()) / "Cofferix/.cloud/user-1" / id.toStdString();
    // Only .cxsync is put on disk. Photos.locker, whose URL is passed to the delete below, is not
    // created, so the locker's folder holds nothing but this entry when the delete starts.
    fs::create_directories(parent / ".cxsync");
    // The application's logger, which outlives the removal's late report.
    auto& log = vexo::appLogger();
    auto service = std::make_shared<CXCoreDeleteLockerService>(
        m_client,
        CXCoreDeleteLockerService::Collaborators{std::make_shared<coretest::CountingReconciler>(),
                                                 std::make_shared<SyncHiddenNamesFilter>(),
                                                 std::make_shared<BackgroundItemRemoval>()},
        home, log);
    StreamRecorder<rx::Unit> deleted(service->deleteLocker(
        id, QUrl::fromLocalFile(QString::fromStdString((parent / "Photos.locker").string()))));
    ASSERT_TRUE(deleted.waitValues(1));
    // The value can arrive before the folder is gone, so the main loop is run until the folder
    // disappears. Checking straight after waitValues() would race with the removal.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return !fs::exists(parent); }));
    // Removal stops at the locker's own folder: the user's folder above it must stay. The stream
    // has given its value but has not ended.
    EXPECT_TRUE(fs::exists(parent.parent_path()));
    EXPECT_FALSE(deleted.ended());
    EXPECT_FALSE(isListed(id));
}

TEST_F(RealLockers, SyncOfAPlainFolderUploadsAndListsFilesWithTheirIcons) {
    signIn();
    const QString id = createLocker(true);
    const QString folder = scratchFolder("locker");
    // 300 * 1024 is 307200 bytes, the size that the listing must report further down.
    writeFile(folder + "/notes.txt", QByteArray(300 * 1024, 'n'));
    QImage picture(96, 64, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    ASSERT_TRUE(picture.save(folder + "/picture.png", "PNG"));

    auto percentages = std::make_shared<coretest::RecordingProgress>();
    const auto result = onlyValue(sync(id, folder, percentages));
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->syncCompleted);
    // The streamed message is evaluated only when the expectation fails, so the empty optional is
    // not dereferenced on success.
    EXPECT_FALSE(result->error.has_value()) << result->error->what();
    EXPECT_EQ(paths(result->uploadedFiles()), (std::vector<QString>{"notes.txt", "picture.png"}));
    EXPECT_TRUE(result->downloadedFiles().empty());
    // Each reported percentage lies from 0 to 99. Completion is told by syncCompleted in the
    // result, not by a report of 100.
    for (const auto value : percentages->values()) {
        EXPECT_GE(value, 0);
        EXPECT_LT(value, 100);
    }

    const auto files = onlyValue(CXCoreListFilesService(m_client).listFiles(folder));
    ASSERT_TRUE(files.has_value());
    // Keyed by bare file name, because the sync results name files relative to the folder, as in
    // "notes.txt". The two match here since both files lie at the top level.
    std::map<QString, CXCoreFileInfo> byPath;
    for (const auto& file : *files) {
        byPath.emplace(QFileInfo(file.path).fileName(), file);
    }
    // A missing entry stops the case here; the at() calls below would throw instead.
    ASSERT_EQ(byPath.count("notes.txt"), 1u);
    ASSERT_EQ(byPath.count("picture.png"), 1u);
    EXPECT_EQ(byPath.at("notes.txt").fileType, CXCoreFileInfo::FileType::file);
    EXPECT_EQ(byPath.at("notes.txt").size, 300 * 1024);
    EXPECT_FALSE(byPath.at("notes.txt").iconData.has_value());
    ASSERT_TRUE(byPath.at("picture.png").iconData.has_value());
    EXPECT_FALSE(byPath.at("picture.png").iconData->isEmpty());
    // The id given by the upload and the id in the listing must be the same for each file.
    for (const auto& uploaded : result->uploadedFiles()) {
        EXPECT_EQ(byPath.at(uploaded.path).fileId, uploaded.fileId);
    }
}

// Sign-out while a sync is held in a stalled upload: the destroy returns at once, the sync ends
// with an error record, and a new session's sync brings the file up.
TEST_F(RealLockers, SignOutDuringASyncReturnsAtOnce) {
    signIn();
    const QString id = createLocker(true);
    const QString folder = scratchFolder("held");
    writeFile(folder + "/held.txt", QByteArray(64 * 1024, 'h'));
    // Set before the sync starts, so that its first matching PUT is already held for 3 seconds.
    addFault({{"method", "PUT"}, {"path_prefix", "/storage/uploads/"}, {"stall_seconds", 3}});

    StreamRecorder<CXCoreSyncResult> held(sync(id, folder, nullptr));
    // This account's rule only: other cases set faults beside it.
    const auto stalled = [this] {
        // addFault() stores user_id as a string, hence the comparison with text. A hit count above
        // zero means that a request has reached the rule, so the upload is under way.
        const auto rules = apitest::emulatorCall("GET", "/_emulator/faults").body["faults"];
        const std::string user = std::to_string(m_account.userId);
        return std::any_of(rules.begin(), rules.end(), [&](const auto& rule) {
            return rule.value("user_id", "") == user && rule["hits"].template get<int>() > 0;
        });
    };
    // The wait stops at the first hit, at an early end of the sync or after 30 seconds. Leaving on
    // an early end lets the assertion below fail at once instead of using up the whole time.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!stalled() && !held.ended() && std::chrono::steady_clock::now() < bound) {
        // Polled gently: a busy loop of control calls would hold up the sync's own requests.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(held.ended());

    EXPECT_TRUE(onlyValue(m_client->destroy()).has_value());
    // The sign-out did not wait for the sync, which is still held in the stalled upload.
    EXPECT_FALSE(held.ended());
    ASSERT_TRUE(held.waitEnd());
    const auto values = held.values();
    ASSERT_EQ(values.size(), 1u);
    const auto& failed = values.front();
    // The failure may be recorded on the whole result or on a single file; either is accepted. It
    // comes as one ordinary value, not as a missing result.
    EXPECT_TRUE(failed.error.has_value() ||
                std::any_of(failed.files.begin(), failed.files.end(),
                            [](const auto& file) { return file.error.has_value(); }));

    // TearDown() clears the rules too, but that is too late here: the next sync's upload could
    // meet the same stall.
    apitest::emulatorCall("DELETE",
                          "/_emulator/faults?user_id=" + QString::number(m_account.userId));
    signIn();
    const auto after = onlyValue(sync(id, folder, nullptr));
    ASSERT_TRUE(after.has_value());
    EXPECT_TRUE(after->syncCompleted);
    // held.txt must count as uploaded by this second sync, which shows that the interrupted one
    // did not leave it marked as done.
    EXPECT_EQ(paths(after->uploadedFiles()), (std::vector<QString>{"held.txt"}));
}

}  // namespace
