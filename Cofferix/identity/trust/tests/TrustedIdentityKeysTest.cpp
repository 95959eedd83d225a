/*
 * Runs the pinning against a real settings file in a temporary folder. The fixture supplies the
 * storage, a fresh identity secret key and a sample answer; its check() shortens the call. The
 * tests look at the verdicts over several sightings, at the separation of users, at the bytes on
 * disk, and at what happens once the secret key is another one.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "VexoLogger/Logger.h"
#include "cxinterface/CXIdentityCrypto.h"
#include "identity/trust/TrustedIdentityKeys.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/settings/SettingsFile.h"

namespace cofferix {
namespace {

using Verdict = TrustedIdentityKeys::Verdict;

api::IdentitiesTrustKeysRootFolder rootFolder() {
    return {"cm9vdC1wdWJsaWM=", "0f0f0f0f-0000-4000-8000-000000000002", "cm9vdC1zZWNyZXQ="};
}

// Each test gets its own folder and key pair, so the first check of an address in a test always
// meets an empty store.
class TrustedIdentityKeysStore : public ::testing::Test {
protected:
    TrustedIdentityKeysStore()
        : m_storage(std::make_shared<PersistentStorage>(
              SettingsFile(m_folder.path(), vexo::appLogger()), vexo::appLogger())),
          m_keys(m_storage, vexo::appLogger()),
          m_secretKey(CXIdentityCrypto::generateEd25519KeyPair().value().secretKey) {}

    static api::IdentitiesTrustKeysResponse bob() {
        api::IdentitiesTrustKeysResponse seen;
        // Mixed case, so that tests can tell the address as given from the lower-cased one in the
        // pin.
        seen.email = "Bob@Example.org";
        seen.identityKeyId = "0b0b0b0b-0000-4000-8000-000000000001";
        seen.publicKey = "Ym9icy1rZXktYm9icy1rZXktYm9icy1rZXktMzI=";
        seen.version = "1.2.0";
        seen.dekInfo = "XChaCha20-Poly1305-IETF";
        return seen;
    }

    Verdict check(const api::IdentitiesTrustKeysResponse& seen,
                  const QString& user = QStringLiteral("7")) {
        return m_keys.check(user, m_secretKey, seen);
    }

    // Joins the raw bytes of the files directly in the folder, so the search does not depend on a
    // file name.
    QByteArray settingsBytes() const {
        QByteArray all;
        for (const QString& name : QDir(m_folder.path()).entryList(QDir::Files)) {
            QFile file(m_folder.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            all += file.readAll();
        }
        return all;
    }

    // Declared first because the storage is built from its path; members are destroyed in reverse,
    // so the folder is removed after the keys and the storage have let go of it.
    QTemporaryDir m_folder;
    std::shared_ptr<PersistentStorage> m_storage;
    TrustedIdentityKeys m_keys;
    CXSecretBytes m_secretKey;
};

// One row of the table: a name for the test, an edit to the later answer, and whether the pinned
// answer had a root folder.
struct Change {
    const char* name;
    // Changes what the service answers for the address after the first sight.
    std::function<void(api::IdentitiesTrustKeysResponse&)> change;
    // What the first sight had.
    bool firstWithRootFolder = false;
};

class AfterThePin : public TrustedIdentityKeysStore,
                    public ::testing::WithParamInterface<Change> {};

TEST_P(AfterThePin, AnyChangeDiffersAndTheSameKeysMatch) {
    api::IdentitiesTrustKeysResponse first = bob();
    if (GetParam().firstWithRootFolder) {
        first.rootFolder = rootFolder();
    }
    EXPECT_EQ(check(first), Verdict::pinnedNow);
    EXPECT_EQ(check(first), Verdict::matches);
    // A copy of the pinned answer, so the one edit is the sole difference that can cause the
    // verdict.
    api::IdentitiesTrustKeysResponse later = first;
    GetParam().change(later);
    EXPECT_EQ(check(later), Verdict::differs);
    // The pin stays what was first seen.
    EXPECT_EQ(check(first), Verdict::matches);
}

// The last two rows set firstWithRootFolder: one writes through the optional, which must hold a
// value for that, and the other needs a folder to take away.
INSTANTIATE_TEST_SUITE_P(
    Table, AfterThePin,
    ::testing::Values(
        Change{"Key", [](auto& s) { s.publicKey = "b3RoZXIta2V5LW90aGVyLWtleS1vdGhlci1rZXk="; }},
        Change{"KeyId", [](auto& s) { s.identityKeyId = "0b0b0b0b-0000-4000-8000-000000000009"; }},
        Change{"RootFolderAppears", [](auto& s) { s.rootFolder = rootFolder(); }},
        Change{"RootFolderChanges", [](auto& s) { s.rootFolder->publicKey = "b3RoZXI="; }, true},
        Change{"RootFolderGoes", [](auto& s) { s.rootFolder.reset(); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrustedIdentityKeysStore, TheAddressIsComparedInLowerCaseAndVersionsDoNotCount) {
    EXPECT_EQ(check(bob()), Verdict::pinnedNow);
    api::IdentitiesTrustKeysResponse same = bob();
    same.email = "bob@example.ORG";
    same.version = "2.0.0";
    EXPECT_EQ(check(same), Verdict::matches);
}

TEST_F(TrustedIdentityKeysStore, PinsArePerUser) {
    EXPECT_EQ(check(bob(), QStringLiteral("7")), Verdict::pinnedNow);
    api::IdentitiesTrustKeysResponse other = bob();
    other.identityKeyId = "0b0b0b0b-0000-4000-8000-000000000009";
    // The same address with another key id is new to user 8. If the users shared pins, this would
    // be differs.
    EXPECT_EQ(check(other, QStringLiteral("8")), Verdict::pinnedNow);
    EXPECT_EQ(check(bob(), QStringLiteral("7")), Verdict::matches);
    EXPECT_EQ(check(other, QStringLiteral("8")), Verdict::matches);
}

TEST_F(TrustedIdentityKeysStore, TheSettingsFileShowsNeitherAddressNorKey) {
    api::IdentitiesTrustKeysResponse seen = bob();
    seen.rootFolder = rootFolder();
    ASSERT_EQ(check(seen), Verdict::pinnedNow);
    const QByteArray bytes = settingsBytes();
    // Proves that the entry has reached the disk; without it, the searches below would also pass
    // on an empty file.
    EXPECT_TRUE(bytes.contains("trustedIdentityKeys"));
    // The address is searched in lower case because the pin holds it that way; a search for the
    // mixed-case form would find nothing even in plain text.
    for (const std::string& text : {std::string("bob@example.org"), *seen.publicKey,
                                    seen.identityKeyId, seen.rootFolder->itemId}) {
        EXPECT_FALSE(bytes.contains(QByteArray::fromStdString(text))) << text;
    }
}

TEST_F(TrustedIdentityKeysStore, AnEntryOfAnotherKeyReadsAsNoneAndIsPinnedAgain) {
    ASSERT_EQ(check(bob()), Verdict::pinnedNow);
    // The entry of user 7 was sealed with the earlier key and no longer opens.
    m_secretKey = CXIdentityCrypto::generateEd25519KeyPair().value().secretKey;
    api::IdentitiesTrustKeysResponse other = bob();
    other.identityKeyId = "0b0b0b0b-0000-4000-8000-000000000009";
    // The key id differs from the pinned one, so pinnedNow and not differs shows that the old pin
    // was not read. The match after it shows that the new entry replaced the old and opens.
    EXPECT_EQ(check(other), Verdict::pinnedNow);
    EXPECT_EQ(check(other), Verdict::matches);
}

}  // namespace
}  // namespace cofferix
