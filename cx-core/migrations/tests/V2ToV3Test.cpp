// Migration of second-generation lockers against the emulator's vaults and cloud-storage services.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "cxcrypto/AesGcm.h"
#include "cxcrypto/CryptoException.h"
#include "cxcrypto/Helper.h"
#include "cxcrypto/Rsa.h"
#include "cxcs/CxCloudstorageException.h"
#include "cxexception/CxCoreException.h"
#include "cxlockers/LockerFactory.h"
#include "cxmigrations/V2ToV3.h"
#include "support/Emulator.h"
#include "support/ExpectThrow.h"
#include "support/LockerV1Writer.h"
#include "support/VaultsUser.h"
#include "sync/CloudFileId.h"

namespace {

using cxcore::CxCoreException;
using cxcore::migration::V2ToV3;
using cxcore::vaults_v2::VaultsLockerProperties;
using cxcore::vaults_v2::VaultsTree;
using lockerstest::kGet;
using lockerstest::kItems;
using lockerstest::kPost;
using lockerstest::kPut;
using lockerstest::VaultsUser;
using nlohmann::json;

// The pair is generated on the first call and then shared for the life of the process. It has no
// relation to the legacy pair, so a key wrapped for it cannot be opened with the private key that
// migration() hands over.
const cxcrypto::rsa::RsaKeyPair& otherKeys() {
    static const auto keys = cxcrypto::rsa::generateKeys();
    return keys;
}

// The length is passed explicitly, so the text is exactly the key's bytes and does not depend on a
// terminating zero.
std::string pem(const cxcrypto::RsaPublicKey& key) {
    return std::string(reinterpret_cast<const char*>(key.data()), key.size());
}

std::string b64(std::span<const std::byte> bytes) {
    return cxcrypto::helper::toBase64(bytes);
}

std::vector<std::byte> bytesOf(std::string_view text) {
    const auto* data = reinterpret_cast<const std::byte*>(text.data());
    return {data, data + text.size()};
}

// Each call draws new UUIDs for the nodes, so two calls do not give the same tree. A test that
// compares trees has to keep the one it seeded instead of calling this again.
VaultsTree sampleTree() {
    VaultsTree tree;
    const cxfs::RelativePath root;
    const cxfs::RelativePath docs("docs");
    const cxfs::RelativePath letter("docs/letter.txt");
    tree.tree.emplace(root, cxsync::TreeMetadataNode::createDirectory(
                                root, cxuuid::NodeID(cxuuid::makeUuidV4()), 0, false));
    tree.tree.emplace(docs, cxsync::TreeMetadataNode::createDirectory(
                                docs, cxuuid::NodeID(cxuuid::makeUuidV4()), 7, false));
    // The file node carries a size, a hash, a remote URL and a key as well as the fields of a
    // directory, so comparing trees after a migration covers these too.
    cxsync::FileKey fileKey;
    fileKey.key[0] = 9;
    tree.tree.emplace(
        letter,
        cxsync::TreeMetadataNode::createFile(
            letter, cxuuid::NodeID(cxuuid::makeUuidV4()), cxsync::FileSize(5), 11, cxsync::Sha1(),
            cxsync::RemoteUrl(cxuuid::CloudFileID(cxuuid::makeUuidV4())), fileKey, false));
    return tree;
}

json treeJson(const VaultsTree& tree) {
    json value;
    to_json(value, tree);
    return value;
}

// The parts of a metadata object as a second-generation client wrote them, each open to change.
struct MetadataParts {
    // One entry per wrapped copy of the AES key, written out in this order. The order matters to
    // the tests that put unusable entries before a good one.
    std::vector<std::vector<std::byte>> wrappedKeys;
    std::vector<std::byte> iv;
    std::vector<std::byte> tag;
    std::vector<std::byte> cipher;

    json document() const {
        // Starting from an explicit array makes an empty list come out as [] and not as null,
        // which the case without key entries relies on.
        json keys = json::array();
        for (const auto& key : wrappedKeys) {
            keys.push_back(b64(key));
        }
        return {{"key", keys}, {"iv", b64(iv)}, {"tag", b64(tag)}, {"metadata", b64(cipher)}};
    }
};

// A sound object of the plain text under a fixed key wrapped for the user's legacy key pair.
MetadataParts sealedParts(const std::vector<std::byte>& plain) {
    // The key is 32 bytes of value 7. A fixed key lets other tests wrap the very same bytes for a
    // different key pair, or a shortened form of them.
    const auto key = cxcrypto::Aes256Key::fromBytes(std::vector<std::byte>(32, std::byte{7}));
    // The IV has 16 bytes, not the 12 that are common with GCM; the table of spoilt objects shows
    // that 12 are refused.
    std::vector<std::byte> iv(16, std::byte{3});
    const auto sealed = cxcrypto::aesgcm::encrypt256(key, iv, plain);
    // The initialisers follow the order of the fields in MetadataParts: wrapped keys, IV, tag,
    // cipher text. Both tag and cipher text are byte vectors, so swapping them would still
    // compile.
    return {{cxcrypto::rsa::encrypt(cxtest::legacyKeys().publicKey, key.span())},
            iv,
            {sealed.tag.begin(), sealed.tag.end()},
            sealed.data};
}

// A user of the emulator with one second-generation cloud locker in the vaults service, known
// to the cloud-storage service as the user's.
class V2ToV3Test : public ::testing::Test {
protected:
    // Every test starts with an unmarked locker of version 2.0.0, which is the one state that the
    // migration accepts.
    V2ToV3Test() { makeLocker({2, 0, 0}, false); }

    // Calling this again makes another locker under a new id and replaces m_properties, so
    // lockerId(), migration() and stored() then refer to the new one. The earlier locker stays in
    // the vaults service.
    void makeLocker(cxutil::Version version, bool markedForDeletion) {
        m_properties = VaultsLockerProperties::create(
            "Old photos", cxuuid::LockerID(cxuuid::makeUuidV4()), version, true, 1);
        // The mark has to be set before the item is created, because the item is written from
        // m_properties.
        m_properties.markedForDeletion = markedForDeletion;
        m_user.vaults->createFolderItem(m_user.account, lockerId(), m_properties);
        cxtest::Emulator::instance().control(
            "/_emulator/cloudstorage/lockers",
            {{"locker_id", lockerId().toString()}, {"user_id", m_user.userId}});
    }

    const cxuuid::LockerID& lockerId() const { return m_properties.lockerId; }

    // The object id is derived from the locker id and the fixed name "tree", so it can be worked
    // out again for a locker without being stored anywhere.
    cxuuid::CloudFileID metadataObjectId() const {
        return cxsync::getCloudFileId(lockerId(), cxsync::RemoteUrl(std::string("tree")));
    }

    // The emulator's own metadata object: the tree with its key wrapped once per public key.
    void seedMetadata(const json& tree, const std::vector<std::string>& publicKeys) const {
        const auto reply = cxtest::Emulator::instance().control(
            "/_emulator/cloudstorage/legacy/v2-metadata", {{"locker_id", lockerId().toString()},
                                                           {"public_keys_pem", publicKeys},
                                                           {"tree", tree}});
        // Both sides must derive the same object id. If they differed, a migration would fail at
        // its download and hide the real cause.
        EXPECT_EQ(reply.at("uploaded_object_id").get<std::string>(), metadataObjectId().toString());
    }

    // A metadata object of exactly these bytes.
    void seedMetadataBytes(std::string_view content) const {
        // The content travels as Base64 inside the JSON request, so it may be any bytes, including
        // text that is not valid JSON.
        cxtest::Emulator::instance().control(
            "/_emulator/cloudstorage/objects",
            {{"locker_id", lockerId().toString()},
             {"object_id", metadataObjectId().toString()},
             {"content_base64", cxcrypto::helper::toBase64(content)}});
    }

    // Making the object already reads the locker from the vaults service and checks its version
    // and mark, so the locker item must exist by then. The metadata object is needed only once
    // perform() runs.
    V2ToV3 migration() const {
        return V2ToV3(lockerId(), m_user.account, cxtest::legacyKeys().privateKey, m_user.vaults,
                      m_user.cloud);
    }

    // This sends a request of its own through the user's vaults client. Tests that check the list
    // of requests therefore call it before requestCount() or after requests().
    cxcore::vaults_v2::VaultsV2Pair stored() const {
        return m_user.vaults->resolveVaultsV2Pair(m_user.account, lockerId());
    }

    // The locker is as it was made: its version, its mark, and no tree item.
    void expectUntouched() const {
        const auto pair = stored();
        EXPECT_EQ(pair.lockerData.properties.configVersion, m_properties.configVersion);
        EXPECT_EQ(pair.lockerData.properties.markedForDeletion, m_properties.markedForDeletion);
        // A missing tree item shows that the migration stopped before its first write, as the tree
        // item is made before the locker item is updated.
        EXPECT_FALSE(pair.treeItem);
    }

    VaultsUser m_user;
    VaultsLockerProperties m_properties;
};

TEST_F(V2ToV3Test, TreeMovesIntoATreeItemAndTheLockerBecomesCurrent) {
    const auto tree = sampleTree();
    seedMetadata(treeJson(tree), {pem(cxtest::legacyKeys().publicKey)});
    // The count is taken after the set-up, so the list compared below holds just what the
    // constructor and perform() send.
    const auto sent = m_user.requestCount();

    auto job = migration();
    const auto locker = job.perform();

    // The pair is read, the object's download asked for, the tree item made and the locker
    // item written.
    EXPECT_EQ(m_user.requests(sent),
              (std::vector<std::string>{kGet, "POST /v1/urls/downloads", kPost, kPut}));

    EXPECT_EQ(locker->getId(), lockerId());
    EXPECT_EQ(locker->getName(), "Old photos");
    EXPECT_EQ(locker->getVersion(), (cxutil::Version{3, 0, 0}));
    EXPECT_FALSE(locker->isMarkedForDeletion());

    const auto pair = stored();
    EXPECT_EQ(pair.lockerData.properties.configVersion, (cxutil::Version{3, 0, 0}));
    EXPECT_FALSE(pair.lockerData.properties.markedForDeletion);
    // The locker handed back holds the item as now stored, so it can be written again.
    EXPECT_NO_THROW(m_user.vaults->updateLockerItem(m_user.account, locker->getLockerItem(),
                                                    locker->getProperties()));
    // The volume key must come through the change of version unaltered; m_properties still holds
    // the one the locker was made with.
    EXPECT_TRUE(pair.lockerData.properties.volumeKey.get() == m_properties.volumeKey.get());
    // ASSERT and not EXPECT, since the next line dereferences the tree and must not run without
    // one.
    ASSERT_TRUE(pair.tree);
    EXPECT_EQ(pair.tree->tree, tree.tree);

    // The metadata object is left in place.
    EXPECT_EQ(cxtest::Emulator::instance()
                  .controlGet("/_emulator/cloudstorage/objects/" + metadataObjectId().toString())
                  .at("locker_id"),
              lockerId().toString());
}

TEST_F(V2ToV3Test, SecondKeyIsUsedWhenTheFirstDoesNotOpen) {
    const auto tree = sampleTree();
    // The foreign key goes first on purpose. In the reverse order the test would pass even if the
    // migration tried the first entry alone.
    seedMetadata(treeJson(tree), {pem(otherKeys().publicKey), pem(cxtest::legacyKeys().publicKey)});

    auto job = migration();
    job.perform();

    const auto pair = stored();
    ASSERT_TRUE(pair.tree);
    EXPECT_EQ(pair.tree->tree, tree.tree);
}

TEST_F(V2ToV3Test, ExistingTreeItemIsKeptAndNothingIsDownloaded) {
    // The tree item is put in place beforehand and no metadata object is seeded, so an attempt to
    // download one would make perform() throw.
    cxcore::LockerFactory::addLockerRemoteTree(sampleTree(), m_user.account, stored(),
                                               m_user.vaults);
    const auto before = stored();
    ASSERT_TRUE(before.treeItem);
    const auto sent = m_user.requestCount();

    auto job = migration();
    const auto locker = job.perform();

    EXPECT_EQ(locker->getVersion(), (cxutil::Version{3, 0, 0}));
    // One read and one update: there is neither a download nor a second tree item.
    EXPECT_EQ(m_user.requests(sent), (std::vector<std::string>{kGet, kPut}));
    const auto after = stored();
    ASSERT_TRUE(after.tree);
    EXPECT_EQ(after.tree->tree, before.tree->tree);
    EXPECT_EQ(after.lockerData.properties.configVersion, (cxutil::Version{3, 0, 0}));
}

TEST_F(V2ToV3Test, FailedUpdateKeepsTheTreeItemAndASecondMigrationFinishes) {
    const auto tree = sampleTree();
    seedMetadata(treeJson(tree), {pem(cxtest::legacyKeys().publicKey)});
    // Only the first PUT to the items path is answered with 503. The first job thus fails at its
    // last step, and the PUT of the second job goes through.
    m_user.fault({{"method", "PUT"}, {"path", kItems}, {"attempts", {1}}, {"status", 503}});

    {
        auto job = migration();
        EXPECT_ANY_THROW(job.perform());
    }
    // The half-way state is a tree item beside a locker still at 2.0.0. Writing the version last
    // is what makes a repeat possible: a locker already at 3.0.0 but without its tree would be
    // refused by the constructor.
    const auto half = stored();
    EXPECT_TRUE(half.treeItem);
    EXPECT_EQ(half.lockerData.properties.configVersion, (cxutil::Version{2, 0, 0}));

    const auto sent = m_user.requestCount();
    auto job = migration();
    job.perform();
    // The second run finds the tree item left by the first, so it neither downloads nor creates
    // and just updates the locker.
    EXPECT_EQ(m_user.requests(sent), (std::vector<std::string>{kGet, kPut}));
    const auto done = stored();
    EXPECT_EQ(done.lockerData.properties.configVersion, (cxutil::Version{3, 0, 0}));
    ASSERT_TRUE(done.tree);
    EXPECT_EQ(done.tree->tree, tree.tree);
}

// Lockers refused when the migration object is made: only the pair is read.
struct RefusedLocker {
    // Used as the suffix of the test's name, so it must be unique in the table and made of letters
    // and digits.
    std::string name;
    cxutil::Version version;
    bool markedForDeletion;
    CxCoreException::ErrorCodes error;
    std::string message;  // "{}" stands for the locker id
    // GoogleTest finds this by argument-dependent lookup and prints the row's name instead of a
    // dump of its bytes.
    friend void PrintTo(const RefusedLocker& row, std::ostream* out) { *out << row.name; }
};

class V2ToV3Refused : public V2ToV3Test, public ::testing::WithParamInterface<RefusedLocker> {};

// The version must match 2.0.0 exactly, so even 2.0.1 is refused. The marked row has the right
// version, which leaves the mark as the sole reason for its refusal.
INSTANTIATE_TEST_SUITE_P(
    Lockers, V2ToV3Refused,
    ::testing::Values(
        RefusedLocker{"Current",
                      {3, 0, 0},
                      false,
                      CxCoreException::InvalidVersionOfLockerToMigrate,
                      "Invalid version of locker to migrate. Required: 2.0.0, Provided: 3.0.0"},
        RefusedLocker{"FirstGeneration",
                      {1, 0, 0},
                      false,
                      CxCoreException::InvalidVersionOfLockerToMigrate,
                      "Invalid version of locker to migrate. Required: 2.0.0, Provided: 1.0.0"},
        RefusedLocker{"NearlySecondGeneration",
                      {2, 0, 1},
                      false,
                      CxCoreException::InvalidVersionOfLockerToMigrate,
                      "Invalid version of locker to migrate. Required: 2.0.0, Provided: 2.0.1"},
        RefusedLocker{"MarkedForDeletion",
                      {2, 0, 0},
                      true,
                      CxCoreException::LockerMarkedAsDeletedWhenCreated,
                      "Locker {} is marked for deletion and is not migrated"}),
    [](const auto& info) { return info.param.name; });

TEST_P(V2ToV3Refused, BeforeAnyDownload) {
    const auto& row = GetParam();
    makeLocker(row.version, row.markedForDeletion);
    // A sound metadata object is present, so the refusal cannot stem from a missing or unreadable
    // one.
    seedMetadata(treeJson(sampleTree()), {pem(cxtest::legacyKeys().publicKey)});
    const auto sent = m_user.requestCount();

    std::string message = row.message;
    // The id is known only at run time. In "Locker {} is marked" the placeholder is found at 7 and
    // its 2 characters give way to the id; rows without a placeholder keep their text.
    if (const auto at = message.find("{}"); at != std::string::npos) {
        message.replace(at, 2, lockerId().toString());
    }
    // The constructor alone has to throw; perform() is not reached.
    EXPECT_CX_THROW(migration(), CxCoreException, row.error, message);

    EXPECT_EQ(m_user.requests(sent), (std::vector<std::string>{kGet}));
    expectUntouched();
}

TEST_F(V2ToV3Test, NoLockerItemIsTheVaultsError) {
    // A fresh id that no item was created for. The object is built directly here because
    // migration() would use the fixture's own locker.
    const cxuuid::LockerID absent(cxuuid::makeUuidV4());
    EXPECT_CX_THROW(V2ToV3(absent, m_user.account, cxtest::legacyKeys().privateKey, m_user.vaults,
                           m_user.cloud),
                    CxCoreException, CxCoreException::MissingLockerItem,
                    "Locker with id: " + absent.toString() + " not found");
}

TEST_F(V2ToV3Test, MissingMetadataObjectIsTheDownloadError) {
    // The vaults item is in order, so construction succeeds and the failure comes from perform()
    // when it asks for the object.
    auto job = migration();
    EXPECT_THROW(job.perform(), cxcs::CxCloudstorageException);
    expectUntouched();
}

TEST_F(V2ToV3Test, NoKeyForTheUserIs2041) {
    seedMetadata(treeJson(sampleTree()), {pem(otherKeys().publicKey)});
    auto job = migration();
    EXPECT_CX_THROW(job.perform(), CxCoreException, CxCoreException::NoValidKeyToDecryptMetadata,
                    "No valid key that can be used to decrypt metadata");
    expectUntouched();
}

// Metadata objects spoilt one part at a time: each fails with its error and changes nothing.
struct SpoiltObject {
    std::string name;
    // A function and not a finished string, so that keys are generated and data encrypted when the
    // test runs, not while the table is being registered.
    std::function<std::string()> content;
    // The check has to call perform() itself, as the test body only makes the job and passes it
    // in.
    std::function<void(V2ToV3&)> check;
    friend void PrintTo(const SpoiltObject& row, std::ostream* out) { *out << row.name; }
};

std::string soundTreeText() {
    return treeJson(sampleTree()).dump();
}

std::string spoil(const std::function<void(MetadataParts&)>& change,
                  std::string plain = soundTreeText()) {
    // The change is applied after sealing, so the tag is not recomputed and an altered cipher text
    // no longer matches it. An empty change with another plain text gives an object that decrypts
    // well but holds the wrong content.
    auto parts = sealedParts(bytesOf(plain));
    change(parts);
    return parts.document().dump();
}

void fails(V2ToV3& job, CxCoreException::ErrorCodes code, const std::string& message) {
    EXPECT_CX_THROW(job.perform(), CxCoreException, code, message);
}

template <typename Exception>
void failsWith(V2ToV3& job, std::uint32_t code) {
    // An exception of another type is not caught here; it leaves the test body and GoogleTest
    // reports it as a failure.
    try {
        job.perform();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.errorType(), code) << e.what();
    }
}

class V2ToV3Spoilt : public V2ToV3Test, public ::testing::WithParamInterface<SpoiltObject> {};

const auto kNotJson = [](V2ToV3& job) {
    fails(job, CxCoreException::FailedToParseJson,
          "Failed to parse json with Locker V2 metadata object");
};
// An empty key list, a key of the wrong length and an entry that is not Base64 all end in this one
// error, since each leaves no usable key.
const auto kNoKey = [](V2ToV3& job) {
    fails(job, CxCoreException::NoValidKeyToDecryptMetadata,
          "No valid key that can be used to decrypt metadata");
};
// Here the decryption has succeeded, but what it yields cannot be read as a tree.
const auto kNoTree = [](V2ToV3& job) {
    fails(job, CxCoreException::NoValidTreeFound, "No valid tree found during migration");
};
// AES-GCM checks the tag over the cipher text, so one flipped bit in either makes decryption fail
// instead of giving altered plain text.
const auto kUnauthentic = [](V2ToV3& job) {
    failsWith<cxcrypto::CryptoException>(job, cxcrypto::CryptoException::AesDecryptionFailed);
};

INSTANTIATE_TEST_SUITE_P(
    Objects, V2ToV3Spoilt,
    ::testing::Values(
        SpoiltObject{"NotJson", [] { return std::string("{\"key\": ["); }, kNotJson},
        SpoiltObject{"KeyEntryNotAText",
                     [] {
                         auto document = json::parse(spoil([](MetadataParts&) {}));
                         // The sound entry still comes first, yet a number in the list spoils the
                         // whole object. A text that merely fails to decode is treated as an
                         // unusable entry instead.
                         document["key"].push_back(5);
                         return document.dump();
                     },
                     kNotJson},
        SpoiltObject{"IvOf12Bytes",
                     [] { return spoil([](MetadataParts& parts) { parts.iv.resize(12); }); },
                     [](V2ToV3& job) {
                         // The IV here is well-formed Base64 of 12 bytes; the wrong length is
                         // reported with the same code as text that cannot be decoded.
                         failsWith<cxcrypto::CryptoException>(
                             job, cxcrypto::CryptoException::Base64DecodeFailed);
                     }},
        SpoiltObject{"MissingMetadata",
                     [] {
                         auto document = json::parse(spoil([](MetadataParts&) {}));
                         document.erase("metadata");
                         return document.dump();
                     },
                     [](V2ToV3& job) { EXPECT_THROW(job.perform(), cxexception::CxException); }},
        SpoiltObject{"NoKeyEntries",
                     [] { return spoil([](MetadataParts& parts) { parts.wrappedKeys.clear(); }); },
                     kNoKey},
        SpoiltObject{"KeyOf16Bytes",
                     [] {
                         return spoil([](MetadataParts& parts) {
                             // The unwrapping works with the user's key, but 16 bytes are too few
                             // for AES-256, which needs 32, so the entry does not count as a key.
                             parts.wrappedKeys = {
                                 cxcrypto::rsa::encrypt(cxtest::legacyKeys().publicKey,
                                                        std::vector<std::byte>(16, std::byte{7}))};
                         });
                     },
                     kNoKey},
        SpoiltObject{"KeyEntryNotBase64",
                     [] {
                         // The sound entry is removed first; otherwise the migration could open
                         // the object with it and would not fail.
                         auto document = json::parse(
                             spoil([](MetadataParts& parts) { parts.wrappedKeys.clear(); }));
                         document["key"].push_back("not Base64!");
                         return document.dump();
                     },
                     kNoKey},
        SpoiltObject{
            "TagChanged",
            [] { return spoil([](MetadataParts& parts) { parts.tag[0] ^= std::byte{1}; }); },
            kUnauthentic},
        SpoiltObject{
            "MetadataChanged",
            [] { return spoil([](MetadataParts& parts) { parts.cipher.back() ^= std::byte{1}; }); },
            kUnauthentic},
        SpoiltObject{"PlainTextNotJson", [] { return spoil([](MetadataParts&) {}, "not a tree"); },
                     kNoTree}),
    [](const auto& info) { return info.param.name; });

TEST_P(V2ToV3Spoilt, FailsAndChangesNothing) {
    seedMetadataBytes(GetParam().content());
    const auto sent = m_user.requestCount();
    auto job = migration();
    GetParam().check(job);
    // kPost and kPut are the requests that write vault items, so the download's own POST to
    // another path does not trip this check.
    for (const auto& request : m_user.requests(sent)) {
        EXPECT_EQ(request.find(kPost), std::string::npos) << request;
        EXPECT_EQ(request.find(kPut), std::string::npos) << request;
    }
    expectUntouched();
}

// The usable entry need not come first: undecryptable, undecodable and short entries are passed.
TEST_F(V2ToV3Test, UnusableKeyEntriesBeforeAGoodOneAreSkipped) {
    auto parts = sealedParts(bytesOf(soundTreeText()));
    // Copied out before the list is replaced, because the assignment destroys the old entries.
    const auto good = parts.wrappedKeys.front();
    // The first entry wraps the right key for the wrong pair, the second opens but holds only 16
    // bytes, and the third is the good one. The migration has to pass over both kinds of failure
    // to reach it.
    parts.wrappedKeys = {
        cxcrypto::rsa::encrypt(otherKeys().publicKey, std::vector<std::byte>(32, std::byte{7})),
        cxcrypto::rsa::encrypt(cxtest::legacyKeys().publicKey,
                               std::vector<std::byte>(16, std::byte{7})),
        good};
    seedMetadataBytes(parts.document().dump());

    auto job = migration();
    job.perform();
    EXPECT_TRUE(stored().treeItem);
}

}  // namespace
