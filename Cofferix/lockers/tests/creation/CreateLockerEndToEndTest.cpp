// A cloud locker made from the panel's steps to a mounted volume: the real core creates its item
// at the emulator, the list presents and mounts it through FUSE.
#include <gtest/gtest.h>

#include <QFile>
#include <nlohmann/json.hpp>

#include "client/RealCore.h"
#include "cloudsync/disk/CloudDirectoryProvider.h"
#include "core/CXCoreSessionServices.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/creation/CreateLockerViewModel.h"
#include "lockers/testing/LockerListHarness.h"
#include "lockers/tests/creation/CreationDoubles.h"
#include "shell/KitBridges.h"
#include "uikit/text/ItemNames.h"

namespace {

using namespace cofferix;

// The core signed in at the emulator, as a helper of the list's fixture.
class CoreSession final : public clienttest::RealCore {
public:
    // The base is a test fixture with a pure virtual body. The empty override lets the class be
    // created as a plain member of another fixture.
    void TestBody() override {}
    void start() {
        // Google Test does not call SetUp on a member, so it is called by hand. A fatal failure
        // inside it returns from SetUp alone, hence the check before signing in.
        SetUp();
        if (!::testing::Test::HasFatalFailure()) {
            signIn();
        }
    }
    // Counterpart of start, again by hand because the framework knows nothing of this object.
    void stop() { TearDown(); }
    std::shared_ptr<CXCoreClient> client() const { return m_client; }
    const apitest::Account& account() const { return m_account; }
    const std::string& identityId() const { return m_identityId; }
};

// Joins two fixtures: the locker list by inheritance, and the signed-in core as a member. A
// creation passes through the core's service, and the volume key handed to it is noted in
// volumeKeys. When the list later decrypts the new item, it gets that same key back, so the locker
// mounts with the key it was created with.
class CreateLockerEndToEnd : public lockerstest::LockerListTest {
protected:
    void SetUp() override {
        LockerListTest::SetUp();
        if (scratch.empty()) {
            return;
        }
        core.start();
        // The failure flag belongs to the running test, so it also covers what went wrong inside
        // core.start. Leaving here keeps started false.
        ASSERT_FALSE(HasFatalFailure());
        started = true;
        home = QString::fromStdString(scratch);
        const auto creation = std::make_shared<CXCoreCreateLockerService>(core.client());
        // Must be set before makeHandler below, so that the handler is made with these
        // collaborators. The service is captured as a shared pointer and therefore lives as long
        // as the lambdas that use it.
        adjust = [this, creation](UserLockersHandler::Collaborators& list) {
            // A copy, so the overrides below leave the base fixture's collaborators as they were.
            LockerCollaborators lockers = lockerCollaborators;
            lockers.createLocker = [this, creation](LockerCreateProperties properties) {
                // The id and the key bytes have to be taken out before properties is moved into
                // the service call.
                const std::string id = properties.itemId.toStdString();
                const auto bytes = properties.volumeKey.bytes();
                // This constructor copies the bytes, so the stored key does not depend on the
                // lifetime of the properties it came from.
                volumeKeys[id] = QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<int>(bytes.size()));
                return creation->createLocker(std::move(properties))
                    .map([this, id](const CXLockerCreateRes& result) {
                        // The item becomes fetchable only after the core reports a locker. A
                        // result without one leaves the items as they were.
                        if (result.locker) {
                            api::LockerItem item;
                            item.id = id;
                            item.type = "folder";
                            items->onFetch.push_back(item);
                        }
                        return result;
                    });
            };
            // The item's value as its decryption gives it: the keys the core was handed.
            lockers.decryptItem = [this](const api::LockerItem& item, const CXSecretBytes&) {
                // The item id and the volume key vary, the rest is fixed text. The key is the one
                // noted at creation, written as base64. For an item that was not created through
                // this fixture, at() throws instead of supplying an empty key.
                return CXSecretBytes::fromText(nlohmann::json{
                    {"item_id", item.id},
                    {"keys",
                     {{"container_encryption_secret_key", "ZW5j"},
                      {"container_signing_secret_key", "c2ln"},
                      {"volume_key", volumeKeys.at(item.id).toBase64().toStdString()}}},
                    {"crypto_version", 1},
                    {"config_version", "3.0.0"}}.dump());
            };
            // The adjusted collaborators are captured by value, because the local they come from
            // is gone by the time the list makes a locker.
            list.makeLocker = [lockers](const QUrl& url, const std::optional<QString>& uuid,
                                        LockerType type) {
                return Locker::create(url, uuid, type, lockers);
            };
        };
        makeHandler();
        gate->unlock(key);
    }
    void TearDown() override {
        // The list is torn down first, so that anything it still does with its lockers finds the
        // core running.
        LockerListTest::TearDown();
        if (started) {
            core.stop();
        }
    }

    // Asks the emulator directly with the account's token, so the answer does not depend on what
    // the core or the list believe. The query is limited to folder items of the identity. An
    // answer without an items array is read as an empty one and gives false.
    bool emulatorHolds(const QString& id) const {
        const auto answer = apitest::emulatorCall(
            "GET",
            QStringLiteral("/v2/users/identities/items?identity_id=") +
                QString::fromStdString(core.identityId()) + QStringLiteral("&type[]=folder"),
            std::nullopt, core.account().token);
        for (const auto& item : answer.body.value("items", nlohmann::json::array())) {
            if (item.value("item_id", std::string()) == id.toStdString()) {
                return true;
            }
        }
        return false;
    }

    CoreSession core;
    bool started = false;
    QString home;
    // Volume keys by item id, written at creation and read at decryption.
    std::map<std::string, QByteArray> volumeKeys;
};

TEST_F(CreateLockerEndToEnd, ACloudLockerIsCreatedAtTheServiceAndMounted) {
    // Without a scratch directory the core was not started, and the test ends without checking
    // anything.
    if (!started) {
        return;
    }
    CreateLockerViewModel::Collaborators c;
    c.home = home;
    // The number returns as a folder name in the expected container path, Cofferix/.cloud/42.
    c.currentUserId = [] { return std::optional<std::int64_t>(42); };
    c.cloudDirectory = std::make_shared<CloudDirectoryProvider>(home);
    // The mount step is not set by hand here. It comes from this call, which ties the panel's
    // model to the handler made in SetUp.
    bindToList(c, handler);
    c.reconciler = std::make_shared<creationtest::CountingReconciler>();
    c.track = [this](const TrackableEvent& event) { events.push_back(event); };
    c.hasForbiddenFileNameCharacters = &cofferix::hasForbiddenFileNameCharacters;
    c.startsOrEndsWithSpaceOrDot = &uikit::startsOrEndsWithSpaceOrDot;
    c.logger = &log.logger();
    CreateLockerViewModel model(LockerCreationSource::createFromLeftSidebar, LockerType::cloud,
                                std::move(c));
    bool dismissed = false;
    QObject::connect(&model, &CreateLockerViewModel::dismissRequested, [&] { dismissed = true; });

    // The outcome says only that the checks passed and the work began. The end is announced by
    // dismissRequested, which the wait below looks for.
    ASSERT_EQ(model.createButtonAction(QStringLiteral("Taxes")),
              CreateLockerViewModel::Outcome::started);
    // A generous limit, since the creation goes through the real core, the emulator and a real
    // mount.
    ASSERT_TRUE(
        dispatch::testing::runMainUntil([&] { return dismissed; }, std::chrono::seconds(60)));

    const LockerPtr locker = handler->currentlyPresentedLocker();
    ASSERT_TRUE(locker);
    const QString uuid = locker->uuid();
    // The container path is made of the user's id, the locker's own uuid and the typed name with
    // its extension.
    EXPECT_EQ(locker->containerURL().toLocalFile(), home + QStringLiteral("/Cofferix/.cloud/42/") +
                                                        uuid + QStringLiteral("/Taxes.locker"));
    QFile config(locker->containerURL().toLocalFile() +
                 QStringLiteral("/encrypted/_locker.config"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    // Compared as parsed JSON, so spacing does not matter, but an additional key would fail the
    // test.
    EXPECT_EQ(nlohmann::json::parse(config.readAll().toStdString()),
              (nlohmann::json{{"GUID", uuid.toStdString()}}));
    EXPECT_TRUE(emulatorHolds(uuid));

    // Fatal, because the checks below read and write through the mounted path.
    ASSERT_EQ(locker->state(), LockerState::mounted);
    // The volume's folder name is ".0", the uuid and ".locker", directly below the mount root.
    EXPECT_EQ(locker->mountedPath(), QString::fromStdString(*mountRoot->path()) +
                                         QStringLiteral("/.0") + uuid + QStringLiteral(".locker"));
    // The locker's own state is not enough here: its path must also be among the volumes found
    // below the scratch directory.
    const std::vector<std::string> volumes = volumesBelowScratch();
    EXPECT_NE(std::find(volumes.begin(), volumes.end(), locker->mountedPath().toStdString()),
              volumes.end());
    {
        // The inner scope ends the file object's life, which flushes and closes it before the same
        // path is opened for reading.
        QFile file(locker->mountedPath() + QStringLiteral("/note.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept encrypted");
    }
    QFile back(locker->mountedPath() + QStringLiteral("/note.txt"));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("kept encrypted"));

    // At least two events are needed for front and back to be different ones. Events between them
    // are allowed and not looked at.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front().category, EventCategory::cloudFileManagement);
    EXPECT_EQ(events.front().action, EventAction::createLockerIntent);
    EXPECT_EQ(events.front().label, QStringLiteral("createFromLeftSidebar"));
    EXPECT_EQ(events.back().action, EventAction::createLockerSuccess);
    EXPECT_EQ(events.back().label, QStringLiteral("createFromLeftSidebar"));
}

}  // namespace
