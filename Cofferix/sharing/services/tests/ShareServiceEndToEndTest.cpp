/*
 * Runs the share service against the API emulator with two simulated devices, A sharing and B
 * receiving. The fixture builds the service from the program's registration table over A's device,
 * and share() and grantOfB() put the right device in use before they act. One test follows a
 * locker from the share call through B's acceptance to the file's bytes on B's mount. The others
 * replace the answer to A's trust-key lookup and check that keys which changed, were not asked for
 * or cannot be used get no grant. The requests the emulator recorded show what really left the
 * client.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "VexoLogger/Logger.h"
#include "api/components/IdentitiesApiComponent.h"
#include "api/components/ShareApiComponent.h"
#include "foundation/DependencySet.h"
#include "identity/items/FolderItemsService.h"
#include "identity/keychain/ItemKeychainService.h"
#include "identity/keychain/KeychainService.h"
#include "sharetest/TwoDevices.h"
#include "sharing/services/ShareService.h"
#include "shell/app/ServiceRegistration.h"
#include "storage/user/FolderItemsStorageRepository.h"

namespace sharetest {
namespace {

using namespace cofferix;
using componenttest::await;
using json = nlohmann::json;

constexpr const char* kTrustKeys = "/v2/users/identities/trust/keys";
constexpr const char* kShare = "/v2/users/identities/items/share";

// A's cloud locker "Photos" with one file, and the share service as the program's registration
// makes it over A's device.
class RegisteredShareService : public TwoDevices {
protected:
    void SetUp() override {
        TwoDevices::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only, so without
        // this check the code below would use devices that were never made.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        use(*a);
        m_uuid = a->createCloudLocker(QStringLiteral("Photos"), {{"beach.bin", m_photo}});
        // createCloudLocker returns an id even when mounting or syncing failed, and its recorded
        // failures are the only sign of that.
        ASSERT_FALSE(HasFailure());
        // The collaborators go into the set before the table's rows run, because those rows build
        // the share objects from this same set.
        m_set.store<ShareApiComponentProtocol>(std::make_shared<ShareApiComponent>(m_service));
        m_set.store<IdentitiesApiComponentProtocol>(
            std::make_shared<IdentitiesApiComponent>(m_service));
        m_set.store<KeychainServiceProtocol>(keychain);
        m_set.store<FolderItemsService>(a->folderItemsService());
        m_set.store<FolderItemsStorageProtocol>(a->folderItems());
        m_set.store<ItemKeychainServiceProtocol>(
            std::make_shared<ItemKeychainService>(a->folderItemsService(), vexo::appLogger()));
        m_set.store<UserLockersHandler>(a->lockers());
        for (const RegistrationRow& row : registrationTable()) {
            // Rows are picked by name, so the other services in the table stay unregistered. A new
            // dependency of the share service has to be stored above or matched here, or require()
            // below cannot be met.
            if (row.name.starts_with("ShareRequest") || row.name == "ShareServiceProtocol") {
                row.store(m_set);
            }
        }
        m_shares = m_set.require<ShareServiceProtocol>();
    }

    QUrl photos() const {
        return QUrl::fromLocalFile(a->cloudLockerFolder(m_uuid, QStringLiteral("Photos")));
    }
    // Switches to A first, so a test may call it while B is in use. B's lockers are then unmounted
    // and its core session closed before the request goes out.
    componenttest::Outcome<api::ShareItemResult> share(const std::vector<std::string>& emails) {
        use(*a);
        return await(m_shares->share(photos(), emails, nullptr));
    }
    // B's grant of the locker as B's listing shows it.
    std::optional<api::LockerItemKey> grantOfB() {
        // The listing is fetched with the signed-in account, so B must be in use. An item B does
        // not list gives none.
        use(*b);
        const auto item = b->listedItem(m_uuid);
        return item ? std::optional(item->itemKey) : std::nullopt;
    }
    static std::string upper(const std::string& text) {
        return QString::fromStdString(text).toUpper().toStdString();
    }

    const QByteArray m_photo = QByteArray("\x89PNG\r\n\x1a\n a beach \x00\xff", 21);
    std::string m_uuid;
    DependencySet m_set;
    std::shared_ptr<ShareServiceProtocol> m_shares;
};

using ShareServiceEndToEnd = RegisteredShareService;

// B's address is typed in upper case while the account has its own spelling: the lookup must carry
// the text as typed, and the result must name the account's spelling. The second address belongs
// to no account and ends up pending.
TEST_F(ShareServiceEndToEnd, ALockerSharedWithAnAccountAndAnAddressOpensOnTheOtherDevice) {
    const std::string typedB = upper(b->person().email);
    const auto outcome = share({typedB, third});
    ASSERT_TRUE(outcome.completed) << (outcome.commonError() ? outcome.commonError()->what() : "");
    const api::ShareItemResult& result = outcome.values.at(0);
    EXPECT_EQ(result.owner, a->person().email);
    EXPECT_EQ(result.users, std::vector<std::string>{b->person().email});
    EXPECT_EQ(result.pending, std::vector<std::string>{third});
    EXPECT_TRUE(result.failed.empty());

    // Both addresses travel in a single lookup, as two query values in the order they were typed.
    const json lookups = sent(kTrustKeys);
    ASSERT_EQ(lookups.size(), 1u);
    const auto asked = sentQuery(kTrustKeys);
    std::vector<std::string> addresses;
    for (const auto& [name, value] : asked) {
        addresses.push_back(value);
    }
    EXPECT_EQ(addresses, (std::vector<std::string>{typedB, third}));
    // The emulator took the share only after verifying every signature in it.
    const json posts = sent(kShare);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]["status"], 200);

    use(*b);
    const auto accepted = await(b->acceptShare(m_uuid));
    ASSERT_TRUE(accepted.completed);
    const std::optional<QString> mounted = b->openSharedLocker(m_uuid);
    ASSERT_TRUE(mounted);
    QFile file(*mounted + QStringLiteral("/beach.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), m_photo);

    // B has accepted by now. Sharing with B again must leave that grant accepted and not turn it
    // back into an open invitation.
    const auto again = share({b->person().email});
    ASSERT_TRUE(again.completed) << (again.commonError() ? again.commonError()->what() : "");
    const auto grant = grantOfB();
    ASSERT_TRUE(grant && grant->status);
    EXPECT_EQ(api::rawText(*grant->status), "accepted");
}

// A's trust-key lookup answered with a crafted body.
class HostileTrustKeys : public RegisteredShareService {
protected:
    // The answer is limited to GET requests of A's user, so B's lookups are untouched. Callers
    // hold the returned object for the whole share they want answered this way.
    std::unique_ptr<apitest::ScopedFault> answerTrustKeys(const json& records) {
        return std::make_unique<apitest::ScopedFault>(
            json{{"path", kTrustKeys},
                 {"method", "GET"},
                 {"user_id", std::to_string(a->person().account.userId)},
                 {"status", 200},
                 {"body", records.dump()}});
    }
    // A truthful record with the person's real key and key id. Tests change one field of it, so
    // that field alone explains the outcome.
    json recordOf(const componenttest::Person& person) const {
        return {{"public_key", m_toolbox->encodeBase64(person.keys.publicKey)},
                {"identity_key_id", person.keyId},
                {"email", person.email},
                {"version", "1.2.0"},
                {"dek_info", "XChaCha20-Poly1305-IETF"}};
    }
    // The posted body is an array whose first element is the model. A missing post is recorded as
    // a failure and gives an empty object, since an ASSERT cannot be used in a function that
    // returns a value.
    json sentModel(std::size_t index) const {
        const json posts = sent(kShare);
        EXPECT_GT(posts.size(), index);
        return posts.size() > index ? json::parse(posts[index]["body"].get<std::string>())[0]
                                    : json::object();
    }
};

TEST_F(HostileTrustKeys, KeysThatDifferFromTheTrustedOnesShareNothing) {
    // This first share is what makes B's real keys the trusted ones. It also sets the count of
    // posts to 1, which must still be 1 at the end.
    ASSERT_TRUE(share({b->person().email}).completed);
    ASSERT_EQ(sent(kShare).size(), 1u);

    // Two ways to differ: otherKey keeps B's address and key id but has a new public key, while
    // rootFolder keeps the identity key and adds a folder key that was not there at the first
    // share.
    json otherKey = recordOf(b->person());
    otherKey["public_key"] = m_toolbox->encodeBase64(m_toolbox->generateSigningKeyPair().publicKey);
    json rootFolder = recordOf(b->person());
    const CXKeyPair folderKeys = m_toolbox->generateSigningKeyPair();
    rootFolder["root_folder"] = {
        {"public_key", m_toolbox->encodeBase64(folderKeys.publicKey)},
        {"item_id", "0f0f0f0f-0000-4000-8000-000000000002"},
        {"secret_public_key", m_toolbox->encodeBase64(folderKeys.publicKey)}};
    for (const json& hostile : {otherKey, rootFolder}) {
        const auto fault = answerTrustKeys(json::array({hostile}));
        const auto outcome = share({b->person().email});
        const auto error = outcome.commonError();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), CommonError::Case::custom);
        EXPECT_EQ(error->text(), QStringLiteral("A recipient's keys differ from the ones trusted "
                                                "before; nothing was shared."));
        // The message must not reveal whose keys changed.
        EXPECT_EQ(error->text().indexOf(QString::fromStdString(b->person().email)), -1);
    }
    EXPECT_EQ(sent(kShare).size(), 1u);
}

TEST_F(HostileTrustKeys, RecordsNotAskedForOrWithUnusableKeysGetNoGrant) {
    const componenttest::Person carol = newPerson();
    // Carol was asked for, but her key decodes to only 31 bytes. B's record is sound, yet nobody
    // asked for B.
    json shortKey = recordOf(carol);
    shortKey["public_key"] = m_toolbox->encodeBase64(std::vector<std::uint8_t>(31, 7));
    const auto fault = answerTrustKeys(json::array({recordOf(b->person()), shortKey}));
    const auto outcome = share({third, carol.email});
    ASSERT_TRUE(outcome.completed) << (outcome.commonError() ? outcome.commonError()->what() : "");
    const api::ShareItemResult& result = outcome.values.at(0);
    // Each address meets a different end: the one without a record is pending, Carol is failed,
    // and B appears nowhere. The posted model agrees, with no keys and one invitation, so Carol's
    // bad key does not turn into an invitation either.
    EXPECT_TRUE(result.users.empty());
    EXPECT_EQ(result.pending, std::vector<std::string>{third});
    EXPECT_EQ(result.failed, std::vector<std::string>{carol.email});
    const json model = sentModel(0);
    EXPECT_EQ(model["keys"], json::array());
    ASSERT_EQ(model["pending"].size(), 1u);
    EXPECT_EQ(model["pending"][0]["email"], third);
}

}  // namespace
}  // namespace sharetest
