/*
 * Exercises, on real files under a temporary home, the two ways a user's cloud folder is found.
 * The first group lists lockers in the folder named by the plain user id, through listed(); the
 * second looks for folders whose name is the encrypted user id, through look(). Both helpers build
 * their object anew for each call, so what one call leaves for the next is on the disk alone. Each
 * test has a home of its own and depends on no other test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "DiskFixture.h"
#include "api/ResponseDecoding.h"
#include "api/testing/RecordingDoubles.h"
#include "cloudsync/disk/EncryptedCloudDirectoryHandler.h"
#include "common/HexEncoding.h"
#include "cxinterface/CXIdentityCrypto.h"
#include "identity/crypto/IdentityCryptoCore.h"
#include "lockers/testing/RefusingCrypto.h"

namespace cofferix {
namespace {

using disktest::guidConfig;

// One GUID in both cases: configurations hold the upper-case form and listings are expected to
// give the lower-case one.
constexpr char kUpperGuid[] = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
constexpr char kLowerGuid[] = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

std::vector<LockerInfo> listed(disktest::DiskHome& home, const QString& user,
                               vexo::Logger& logger = decodeLogger()) {
    return CurrentLockersListInCloudDirProvider(home.provider, logger).lockers(user);
}

TEST(CloudLockersInTheUserFolder, TheFirstListingMakesTheFolder) {
    disktest::DiskHome home;
    // Absent before the listing and present after it: a listing writes to the disk even when it
    // has nothing to return.
    EXPECT_FALSE(QFileInfo::exists(home.cloudPath("42")));
    EXPECT_TRUE(listed(home, "42").empty());
    EXPECT_TRUE(QFileInfo(home.cloudPath("42")).isDir());
    // Asking for a folder that already exists gives its URL and is no failure.
    EXPECT_EQ(home.provider.makeLockerDirectory("42"), QUrl::fromLocalFile(home.cloudPath("42")));
}

TEST(CloudLockersInTheUserFolder, OnlyConfiguredLockersInsideContainersAreListed) {
    disktest::DiskHome home;
    // The b container is made before the a container, while the expected list runs a, b, d: the
    // order does not come from the order of creation.
    const QUrl upper = home.placeLocker("42/b-container/Upper.locker", guidConfig(kUpperGuid));
    // An older full configuration.
    const QUrl older = home.placeLocker(
        "42/a-container/Older.locker",
        R"({"GUID":"0E3B2C4D-0000-4000-8000-00000000000A","ContainerConfigVersion":2,
            "CryptoConfigVersion":1,"ContainerEncryptionPublicKey":"e",
            "ContainerSigningPublicKey":"s","Users":[]})");
    // Not listed: directly in the user folder, without configuration, another extension, no
    // GUID, not JSON, too large, a file or a link to one for a container or a locker, another
    // user's.
    home.placeLocker("42/Direct.locker", guidConfig("11111111-1111-4111-8111-111111111111"));
    QDir().mkpath(home.cloudPath("42/c-container/Bare.locker"));
    home.placeLocker("42/c-container/Named.lockers", guidConfig(kLowerGuid));
    home.placeLocker("42/c-container/NoGuid.locker", R"({"uuid":"x"})");
    home.placeLocker("42/c-container/NotJson.locker", "GUID");
    // Trailing spaces leave the JSON valid, so only the size, a little over 65 * 1024 = 66560
    // bytes, can keep this locker out.
    home.placeLocker("42/c-container/Huge.locker",
                     guidConfig(kLowerGuid) + QByteArray(65 * 1024, ' '));
    lockerstest::LockerFolders::writeFile(home.cloudPath("42/file-container"), "not a folder");
    // The link points to a regular file, so following it must still not yield a container.
    QFile::link(home.cloudPath("42/file-container"), home.cloudPath("42/linked-file-container"));
    lockerstest::LockerFolders::writeFile(home.cloudPath("42/c-container/File.locker"), "{}");
    QFile::link(home.cloudPath("42/c-container/File.locker"),
                home.cloudPath("42/c-container/Linked.locker"));
    home.placeLocker("43/container/Other.locker", guidConfig(kLowerGuid));
    // A GUID that is no UUID is listed as it stands, lower-cased.
    const QUrl odd = home.placeLocker("42/d-container/Odd.locker", guidConfig("Not-A-UUID"));

    apitest::LogCapture log;
    const std::vector<LockerInfo> found = listed(home, "42", log.logger());
    EXPECT_EQ(found, (std::vector<LockerInfo>{{older, "0e3b2c4d-0000-4000-8000-00000000000a"},
                                              {upper, kLowerGuid},
                                              {odd, "not-a-uuid"}}));
    // Only the decoders tell: the three configurations that do not decode, once as each record.
    const std::vector<std::string> lines = log.lines();
    for (const std::string& line : lines) {
        EXPECT_TRUE(line.ends_with("> Error: trying to decode ItemContainerConfig") ||
                    line.ends_with("> Error: trying to decode Config"))
            << line;
    }
    EXPECT_EQ(log.count("Error: trying to decode ItemContainerConfig"), 3u);
    EXPECT_EQ(log.count("Error: trying to decode Config"), 3u);
    // Three lines for each of the two records, 3 + 3 = 6, so the skipped folders and files that
    // are never decoded leave no line.
    EXPECT_EQ(lines.size(), 6u);
}

TEST(CloudLockersInTheUserFolder, AUserFolderThatIsAFileListsNothing) {
    disktest::DiskHome home;
    // The cloud root is made first so that a plain file can take the place of the user's folder in
    // it.
    QDir().mkpath(home.provider.cloudRoot());
    lockerstest::LockerFolders::writeFile(home.cloudPath("42"), "in the way");
    EXPECT_TRUE(listed(home, "42").empty());
    // The file is neither replaced by a folder nor removed.
    EXPECT_TRUE(QFileInfo(home.cloudPath("42")).isFile());
}

// The older layout's folders.
class EncryptedCloudDirectory : public ::testing::Test {
protected:
    // XChaCha20 takes a key of 32 bytes. Two calls give unrelated keys, which the tests use for a
    // folder that must not open.
    static CXSecretBytes freshKey() { return CXIdentityCrypto::randomBytes(32); }
    // A folder named as an older version named it: the sealed id under a fresh nonce.
    QString makeOlderFolder(const QString& userId, const CXSecretBytes& key) {
        const QByteArray id = userId.toUtf8();
        // The span only borrows the bytes of `id`, so `id` has to live until the call returns.
        auto sealed = IdentityCryptoCore::library()->encryptXChaCha20(
            key, std::span(reinterpret_cast<const std::uint8_t*>(id.constData()),
                           static_cast<std::size_t>(id.size())));
        // EXPECT and not ASSERT, because ASSERT_TRUE can only be used in a function that returns
        // void.
        EXPECT_TRUE(sealed.ok());
        const QString name = QString::fromStdString(hexEncodedString(sealed.value()));
        QDir().mkpath(home.cloudPath(name));
        return name;
    }
    // A new handler for each look: a folder can be found again only by decrypting its name, not
    // from anything remembered.
    std::optional<QUrl> look(const QString& userId, const CXSecretBytes& key) {
        return EncryptedCloudDirectoryHandler(home.provider).encryptedDirectoryURL(userId, key);
    }

    disktest::DiskHome home;
};

TEST_F(EncryptedCloudDirectory, AFolderMadeUnderAKeyIsFoundAgainUnderIt) {
    const CXSecretBytes key = freshKey();
    const std::optional<QUrl> made = look("42", key);
    ASSERT_TRUE(made);
    EXPECT_TRUE(QFileInfo(made->toLocalFile()).isDir());
    EXPECT_EQ(QFileInfo(made->toLocalFile()).absolutePath(), home.provider.cloudRoot());
    // Upper-case hexadecimal: a 24-byte nonce, the id's 2 bytes and a 16-byte tag.
    const QString name = QFileInfo(made->toLocalFile()).fileName();
    // Two digits for each byte: 2 * 42 = 84 characters for the id "42".
    EXPECT_EQ(name.size(), 2 * (24 + 2 + 16));
    EXPECT_EQ(name, name.toUpper());
    // Encrypting the id again would draw another nonce and so give another name. The same URL, and
    // a single folder below, show that the second look decrypted the existing name.
    EXPECT_EQ(look("42", key), made);
    EXPECT_EQ(QDir(home.provider.cloudRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(),
              1);
}

TEST_F(EncryptedCloudDirectory, TheFirstOfTwoFoldersOfTheUserInNameOrder) {
    const CXSecretBytes key = freshKey();
    const QString one = makeOlderFolder("42", key);
    const QString two = makeOlderFolder("42", key);
    // The same id under the same key still gives two names, since each carries its own nonce. Both
    // open to "42", so only their order can decide between them.
    ASSERT_NE(one, two);
    EXPECT_EQ(look("42", key), QUrl::fromLocalFile(home.cloudPath(std::min(one, two))));
}

TEST_F(EncryptedCloudDirectory, ALowerCaseNameOpensToo) {
    const CXSecretBytes key = freshKey();
    const QString name = makeOlderFolder("42", key);
    // The existing folder is renamed because a newly encrypted name would differ in its nonce as
    // well. Here the digits' case alone changes, and the decoded bytes stay the same.
    ASSERT_TRUE(QDir().rename(home.cloudPath(name), home.cloudPath(name.toLower())));
    EXPECT_EQ(look("42", key), QUrl::fromLocalFile(home.cloudPath(name.toLower())));
}

// Each folder fails for a different reason: one opens to the id 43, one is sealed under another
// key, "42" is hexadecimal but a single byte, too short for nonce and tag, one has characters that
// are no digits, and "abc" has an odd number of them. With no match left, the look makes a new
// folder.
TEST_F(EncryptedCloudDirectory, OtherUsersAndOtherNamesAreSkipped) {
    const CXSecretBytes key = freshKey();
    const QString other = makeOlderFolder("43", key);
    const QString underAnotherKey = makeOlderFolder("42", freshKey());
    QDir().mkpath(home.cloudPath("42"));
    QDir().mkpath(home.cloudPath("not-hexadecimal"));
    QDir().mkpath(home.cloudPath("abc"));
    const std::optional<QUrl> found = look("42", key);
    ASSERT_TRUE(found);
    const QString name = QFileInfo(found->toLocalFile()).fileName();
    for (const QString& skipped : {other, underAnotherKey, QStringLiteral("42"),
                                   QStringLiteral("not-hexadecimal"), QStringLiteral("abc")}) {
        EXPECT_NE(name, skipped);
        EXPECT_TRUE(QFileInfo(home.cloudPath(skipped)).isDir()) << skipped.toStdString();
    }
    // The new folder is found again although the five others still lie beside it.
    EXPECT_EQ(look("42", key), found);
}

TEST_F(EncryptedCloudDirectory, ARefusedEncryptionGivesNoFolder) {
    // Only the XChaCha20 encryption is set to refuse. The root holds no folder to find, so the
    // handler has to encrypt a name and cannot.
    auto refusing = std::make_shared<lockerstest::RefusingCrypto>(
        lockerstest::RefusingCrypto::Refusals{.xChaCha20Encryption = true});
    EncryptedCloudDirectoryHandler handler(home.provider, CryptoToolbox(refusing));
    EXPECT_EQ(handler.encryptedDirectoryURL("42", freshKey()), std::nullopt);
    // Nothing was made, least of all in place of the cloud root.
    EXPECT_TRUE(QDir(home.provider.cloudRoot()).isEmpty());
}

}  // namespace
}  // namespace cofferix
