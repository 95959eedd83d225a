// The facade's migrations of first- and second-generation lockers against the lockers the
// emulator seeds in the legacy formats, end to end: from the facade's call to the files in the
// destination folder and the current locker in the vaults service.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "cxcrypto/Helper.h"
#include "cxcrypto/Rsa.h"
#include "cxcs/v1/Download.h"
#include "cxutil/Progress.h"
#include "support/Emulator.h"
#include "support/FacadeUser.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "sync/migration/JournalMigration.h"
#include "vaults/VaultsTree.h"

namespace {

namespace fs = std::filesystem;
using cxcore::vaults_v2::VaultsLockerProperties;
using facadetest::coreError;
using facadetest::expectError;
using facadetest::FacadeUser;
using facadetest::kAccountError;
using facadetest::kIdentityError;
using nlohmann::json;

// The user's legacy key pair, and one that is not the user's.
const cxcrypto::rsa::RsaKeyPair& legacyKeys() {
    // Generated at first use and kept for the whole run, as making an RSA key pair is slow. Every
    // test that calls this gets the same pair, so a file sealed with its public half can be opened
    // with its private half.
    static const auto keys = cxcrypto::rsa::generateKeys();
    return keys;
}
const cxcrypto::rsa::RsaKeyPair& strangerKeys() {
    static const auto keys = cxcrypto::rsa::generateKeys();
    return keys;
}

// The key is held as raw bytes, while the emulator's control requests are JSON and need text,
// hence the cast to char.
std::string publicPem(const cxcrypto::rsa::RsaKeyPair& keys) {
    return std::string(reinterpret_cast<const char*>(keys.publicKey.data()), keys.publicKey.size());
}

// Returns a copy of the private key in the form the migration calls take. Without an argument it
// is the user's own legacy key.
std::vector<std::uint8_t> privatePem(const cxcrypto::rsa::RsaKeyPair& keys = legacyKeys()) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(keys.privateKey.data());
    return {data, data + keys.privateKey.size()};
}

// Lockers here are not made through the facade, so cloud storage has to be told which user a
// locker id belongs to.
void registerLocker(const std::string& lockerId, const std::string& userId) {
    cxtest::Emulator::instance().control("/_emulator/cloudstorage/lockers",
                                         {{"locker_id", lockerId}, {"user_id", userId}});
}

// --- second generation ---

cxcore::vaults_v2::VaultsTree secondGenerationTree() {
    cxcore::vaults_v2::VaultsTree tree;
    // The key is taken from the node itself, so an entry can never be filed under another path
    // than its own.
    const auto add = [&tree](cxsync::TreeMetadataNode node) {
        tree.tree.emplace(node.path, std::move(node));
    };
    const auto nodeId = [] { return cxuuid::NodeID(cxuuid::makeUuidV4()); };
    // The root directory is a node too, with an empty path. It is part of the stored tree but does
    // not appear when the files are listed.
    add(cxsync::TreeMetadataNode::createDirectory(cxfs::RelativePath(), nodeId(), 0, false));
    add(cxsync::TreeMetadataNode::createDirectory(cxfs::RelativePath("albums"), nodeId(), 7,
                                                  false));
    // The file exists only as an entry: its hash and key are default values and its cloud id is
    // random, with nothing uploaded for it. That is enough because the tests list the tree and
    // never open the file.
    add(cxsync::TreeMetadataNode::createFile(
        cxfs::RelativePath("albums/beach.jpg"), nodeId(), cxsync::FileSize(2048), 11,
        cxsync::Sha1(), cxsync::RemoteUrl(cxuuid::CloudFileID(cxuuid::makeUuidV4())),
        cxsync::FileKey{}, false));
    return tree;
}

// A signed-in user (identity not given yet) with one second-generation cloud locker in the
// vaults service, known to cloud storage as the user's.
class MigrateV2 : public testing::Test {
protected:
    MigrateV2() {
        // An ASSERT macro contains a return statement that a constructor does not accept, so the
        // sign-in is checked with EXPECT.
        EXPECT_FALSE(m_owner.signIn().has_value());
        makeLocker(false);
    }

    // Every call makes a new locker with a new id and lets m_properties point to it; a locker made
    // earlier stays in the service. Whatever uses lockerId(), seedMetadata above all, therefore
    // has to run after the last call.
    void makeLocker(bool markedForDeletion) {
        // Written straight through the vaults service, because the facade refuses to create a
        // cloud locker of version 2 (702023).
        m_properties = VaultsLockerProperties::create(
            "Old photos", cxuuid::LockerID(cxuuid::makeUuidV4()), {2, 0, 0}, true, 1);
        m_properties.markedForDeletion = markedForDeletion;
        const auto& user = m_owner.user;
        user.vaults->createFolderItem(user.account, m_properties.lockerId, m_properties);
        registerLocker(lockerId(), user.userId);
    }

    // Stores the tree as the legacy metadata object of the current locker. The list of public keys
    // decides who can read it: a migration with privatePem() gets through only when the public key
    // of legacyKeys() is among them.
    void seedMetadata(const std::vector<std::string>& publicKeys) const {
        json tree;
        to_json(tree, m_tree);
        cxtest::Emulator::instance().control(
            "/_emulator/cloudstorage/legacy/v2-metadata",
            {{"locker_id", lockerId()}, {"public_keys_pem", publicKeys}, {"tree", tree}});
    }

    std::string lockerId() const { return m_properties.lockerId.toString(); }

    // Asks the vaults service directly and not the facade, so it also works before the identity is
    // given and shows what is stored, not what a result claims.
    cxutil::Version storedVersion() const {
        const auto& user = m_owner.user;
        return user.vaults->resolveVaultsV2Pair(user.account, m_properties.lockerId)
            .lockerData.properties.configVersion;
    }

    FacadeUser m_owner;
    VaultsLockerProperties m_properties;
    // Filled before the constructor body runs, and kept as a member so that a test could change it
    // before it calls seedMetadata.
    cxcore::vaults_v2::VaultsTree m_tree = secondGenerationTree();
};

// Follows one locker through the whole migration: the result, the version in the service, the
// listed tree and the list of lockers must all show the same locker in its new form.
TEST_F(MigrateV2, LockerBecomesCurrentAndItsTreeIsListed) {
    ASSERT_FALSE(m_owner.addIdentity().has_value());
    seedMetadata({publicPem(legacyKeys())});

    cxtest::LogCapture log({"client"});
    const auto migrated = m_owner.core->lockerMigrateV2ToV3(lockerId(), privatePem());
    ASSERT_FALSE(migrated.error.has_value()) << migrated.error->message;
    ASSERT_TRUE(migrated.locker.has_value());
    EXPECT_NE(log.text().find("Performing V2 to V3 migration for locker " + lockerId()),
              std::string::npos);

    const auto& locker = *migrated.locker;
    // The locker is migrated in place and keeps its id, so whatever refers to it by id stays
    // valid.
    EXPECT_EQ(locker.properties.itemId, lockerId());
    EXPECT_EQ(locker.properties.name, "Old photos");
    EXPECT_EQ(locker.properties.version, 3);
    EXPECT_TRUE(locker.properties.remoteLocker);
    EXPECT_FALSE(locker.properties.deleted);
    EXPECT_EQ(locker.role, cxcore::ShareRole::owner);
    EXPECT_EQ(locker.vaultsItem.itemId, lockerId());
    // The result above could be right without being saved; this reads the version back from the
    // service.
    EXPECT_EQ(storedVersion(), (cxutil::Version{3, 0, 0}));

    // The tree the old metadata object held is now the locker's tree item.
    cxtest::TempDir folder;
    // The local folder is new and empty, so every path found must come from the remote tree.
    const auto listed = m_owner.core->lockerListFiles(lockerId(), folder.path().string(), "", true);
    EXPECT_FALSE(listed.error.has_value()) << listed.error->message;
    std::vector<std::string> paths;
    for (const auto& node : listed.files) {
        paths.push_back(node.path);
    }
    // Compared as a vector, so the parent directory has to come before its file.
    EXPECT_EQ(paths, (std::vector<std::string>{"albums", "albums/beach.jpg"}));

    const auto lockers = m_owner.core->lockerList();
    // One locker, not two: the old one was turned into the current one and not copied beside it.
    ASSERT_EQ(lockers.lockers.size(), 1u);
    EXPECT_EQ(lockers.lockers[0].properties.version, 3);
}

// The metadata is seeded and the key is right, so the missing identity is the only obstacle. The
// refusal has to come before any request, and the stored version must still be 2.0.0.
TEST_F(MigrateV2, NeedsTheIdentityAndAsksNothingWithoutIt) {
    seedMetadata({publicPem(legacyKeys())});
    const auto before = m_owner.user.requestCount();
    const auto migrated = m_owner.core->lockerMigrateV2ToV3(lockerId(), privatePem());
    EXPECT_FALSE(migrated.locker.has_value());
    expectError(migrated.error, 701006, kIdentityError);
    EXPECT_EQ(m_owner.user.requestCount(), before);
    EXPECT_EQ(storedVersion(), (cxutil::Version{2, 0, 0}));

    // A user who never signed in gets the account error instead, so the account is checked ahead
    // of the identity.
    FacadeUser stranger;
    const auto withoutSession = stranger.core->lockerMigrateV2ToV3(lockerId(), privatePem());
    EXPECT_FALSE(withoutSession.locker.has_value());
    expectError(withoutSession.error, 701006, kAccountError);
}

// Refused migrations: no locker in the result, the locker stays as it was.
struct RefusedV2 {
    const char* label;
    bool markedForDeletion;
    // Seals the metadata only for a key pair that is not the user's, so the private key given to
    // the migration opens nothing.
    bool strangerKeyOnly;
    std::int32_t code;
};

void PrintTo(const RefusedV2& row, std::ostream* out) {
    *out << row.label;
}

// MigrateV2 already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class MigrateV2Refused : public MigrateV2, public testing::WithParamInterface<RefusedV2> {};

INSTANTIATE_TEST_SUITE_P(Lockers, MigrateV2Refused,
                         testing::Values(RefusedV2{"MarkedForDeletion", true, false, 702031},
                                         RefusedV2{"NoKeyOfTheUser", false, true, 702041}),
                         [](const auto& info) { return info.param.label; });

TEST_P(MigrateV2Refused, LockerStaysSecondGeneration) {
    const auto& row = GetParam();
    ASSERT_FALSE(m_owner.addIdentity().has_value());
    if (row.markedForDeletion) {
        // The fixture has already made an unmarked locker. This makes another with the mark, and
        // lockerId() means the new one from here on, which is why the metadata is seeded
        // afterwards.
        makeLocker(true);
    }
    // The marked locker gets a readable tree, so its refusal can only come from the mark; in the
    // other row the key is the only thing wrong.
    seedMetadata({publicPem(row.strangerKeyOnly ? strangerKeys() : legacyKeys())});
    const auto migrated = m_owner.core->lockerMigrateV2ToV3(lockerId(), privatePem());
    EXPECT_FALSE(migrated.locker.has_value());
    ASSERT_TRUE(migrated.error.has_value());
    EXPECT_EQ(migrated.error->code, row.code) << migrated.error->message;
    EXPECT_EQ(storedVersion(), (cxutil::Version{2, 0, 0}));
}

// "locker" is not a UUID, so parsing fails with 600000 although the session, the identity and the
// key are all in order.
TEST_F(MigrateV2, MalformedLockerIdIsTheParserError) {
    ASSERT_FALSE(m_owner.addIdentity().has_value());
    const auto migrated = m_owner.core->lockerMigrateV2ToV3("locker", privatePem());
    EXPECT_FALSE(migrated.locker.has_value());
    ASSERT_TRUE(migrated.error.has_value());
    EXPECT_EQ(migrated.error->code, 600000) << migrated.error->message;
}

// --- first generation ---

// A signed-in user with identity, a first-generation locker in cloud storage, a destination
// folder and the local folder the first-generation client kept.
class MigrateV1 : public testing::Test {
protected:
    MigrateV1() {
        m_owner.signInWithIdentity();
        registerLocker(m_locker, m_owner.user.userId);
        // The migration refuses a destination that does not exist, so the folder has to be made
        // first.
        fs::create_directory(m_destination);
        fs::create_directory(m_local);
    }

    // Places one legacy file in cloud storage, sealed for the given key pair. Without a path the
    // request leaves out nextcloud_path, which gives an object that names no place in the folder.
    // The content goes as base64 because JSON cannot carry arbitrary bytes.
    void seedV1(const std::string& content, std::optional<std::string> path,
                const cxcrypto::rsa::RsaKeyPair& keys = legacyKeys()) const {
        json body{{"locker_id", m_locker},
                  {"public_key_pem", publicPem(keys)},
                  {"content_base64", cxcrypto::helper::toBase64(std::string_view(content))}};
        if (path) {
            body["nextcloud_path"] = *path;
        }
        cxtest::Emulator::instance().control("/_emulator/cloudstorage/legacy/v1-objects", body);
    }

    cxcore::LockerFileInfoList migrate(bool withLocal) const {
        return m_owner.core->lockerMigrateV1(
            m_locker, privatePem(), m_destination.string(),
            withLocal ? std::optional(m_local.string()) : std::nullopt);
    }

    // Every regular file below the destination by relative path, with its content; and every
    // name at its top.
    std::map<std::string, std::string> destinationFiles() const {
        // is_regular_file follows links, so a link to a file that was wrongly copied would show up
        // here as well.
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(m_destination)) {
            if (entry.is_regular_file()) {
                files[fs::relative(entry.path(), m_destination).string()] =
                    cxtest::readFile(entry.path());
            }
        }
        return files;
    }
    // Counts folders too, even empty ones, which destinationFiles cannot see. A scratch folder
    // left behind is found only this way.
    std::set<std::string> destinationTop() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_destination)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // The migrated entries' paths relative to the destination, failing on any error entry.
    std::set<std::string> entries(const cxcore::LockerFileInfoList& list) const {
        // Being a set, it ignores the order of the entries and would hide a path reported twice.
        std::set<std::string> paths;
        for (const auto& file : list.files) {
            EXPECT_FALSE(file.error.has_value()) << file.error->message;
            // lexically_relative works on the text of the paths alone and does not touch the disk,
            // so it also accepts a reported path whose file is missing.
            paths.insert(fs::path(file.path).lexically_relative(m_destination).string());
        }
        return paths;
    }

    FacadeUser m_owner;
    std::string m_locker = cxuuid::toString(cxuuid::makeUuidV4());
    // Must stay above the two paths below: members are initialised in the order of declaration,
    // and both are built from it.
    cxtest::TempDir m_root;
    fs::path m_destination = m_root / "destination";
    fs::path m_local = m_root / "local";
};

TEST_F(MigrateV1, LocalAndRemoteFilesLandInTheDestination) {
    cxtest::writeFile(m_local / "local.txt", "from the disk");
    fs::create_directory(m_local / "sub");
    cxtest::writeFile(m_local / "sub" / "nested.txt", "nested");
    // The first-generation client's journal in the local folder is not a locker file.
    const auto journal = cxsync::migration::legacyDbName(
        fmt::format(fmt::runtime(std::string(cxsync::migration::kLegacyUnitUrlPattern)), 1),
        cxuuid::LockerID::fromString(m_locker), cxuuid::fromString(m_owner.identityId()));
    cxtest::writeFile(m_local / journal.native(), "legacy journal");
    // Links and special files are never followed into the destination.
    cxtest::writeFile(m_root / "outside.txt", "not the locker's");
    fs::create_symlink(m_root / "outside.txt", m_local / "outside.txt");
    // This link points to the parent of the local folder, so a copy that followed it would come
    // back to the same folder again and again.
    fs::create_directory_symlink(m_root.path(), m_local / "up");
    // Opening a pipe for reading waits until someone writes to it, so a migration that treated it
    // as a file would hang.
    ASSERT_EQ(::mkfifo((m_local / "pipe").c_str(), 0600), 0);
    seedV1("remote report", "docs/report.pdf");
    seedV1("remote notes", "notes.txt");
    // An object without a path has nowhere to go: it is left out of the result and does not count
    // as an error.
    seedV1("no path", std::nullopt);

    cxtest::LogCapture log({"client"});
    const auto migrated = migrate(true);

    EXPECT_FALSE(migrated.error.has_value()) << migrated.error->message;
    // The folder "sub" is an entry of its own because it was copied from the disk, while "docs",
    // which exists only as part of a remote path, is created but not reported.
    EXPECT_EQ(entries(migrated), (std::set<std::string>{"local.txt", "sub", "sub/nested.txt",
                                                        "docs/report.pdf", "notes.txt"}));
    EXPECT_EQ(destinationFiles(),
              (std::map<std::string, std::string>{{"docs/report.pdf", "remote report"},
                                                  {"local.txt", "from the disk"},
                                                  {"notes.txt", "remote notes"},
                                                  {"sub/nested.txt", "nested"}}));
    // Neither the journal nor any scratch folder of the migration is left there.
    EXPECT_EQ(destinationTop(), (std::set<std::string>{"docs", "local.txt", "notes.txt", "sub"}));
    // The local folder is left as it was.
    EXPECT_TRUE(fs::exists(m_local / journal.native()));
    EXPECT_NE(
        log.text().find(fmt::format("Downloading locker V1 '{}' and moving files from '{}' to '{}'",
                                    m_locker, m_local.string(), m_destination.string())),
        std::string::npos);
}

// The configured pattern replaces the built-in one and is not added to it. A file with the
// configured name is left out, and one with the built-in name is copied like any other.
TEST_F(MigrateV1, TheConfiguredUnitPatternNamesTheJournalsLeftOut) {
    auto settings = facadetest::emulatorSettings();
    settings.legacyUnitUrlPattern = "https://unit{}.legacy.invalid";
    // The settings are handed over when a core is built, so the fixture's core is replaced and the
    // user has to sign in again with the new one.
    m_owner.core = std::make_shared<cxcore::CxCore>(settings);
    m_owner.signInWithIdentity();
    // Uses unit 2, where the test above uses unit 1, so the names left out cannot be tied to a
    // single unit number. It reads the identity's id, so it may be called only after the sign-in.
    const auto journalName = [&](const std::string& pattern) {
        return cxsync::migration::legacyDbName(fmt::format(fmt::runtime(pattern), 2),
                                               cxuuid::LockerID::fromString(m_locker),
                                               cxuuid::fromString(m_owner.identityId()))
            .native();
    };
    const auto builtIn = journalName(std::string(cxsync::migration::kLegacyUnitUrlPattern));
    cxtest::writeFile(m_local / journalName(*settings.legacyUnitUrlPattern), "legacy journal");
    cxtest::writeFile(m_local / builtIn, "an ordinary file under this setting");

    const auto migrated = migrate(true);

    EXPECT_FALSE(migrated.error.has_value()) << migrated.error->message;
    EXPECT_EQ(
        destinationFiles(),
        (std::map<std::string, std::string>{{builtIn, "an ordinary file under this setting"}}));
}

// The local folder exists and holds a file but is not passed on, so that file must not turn up.
// The log line has another form too, without a source folder.
TEST_F(MigrateV1, WithoutLocalFolderOnlyTheRemoteFiles) {
    cxtest::writeFile(m_local / "local.txt", "not asked for");
    seedV1("remote notes", "notes.txt");

    cxtest::LogCapture log({"client"});
    const auto migrated = migrate(false);

    EXPECT_FALSE(migrated.error.has_value()) << migrated.error->message;
    EXPECT_EQ(entries(migrated), std::set<std::string>{"notes.txt"});
    EXPECT_EQ(destinationFiles(),
              (std::map<std::string, std::string>{{"notes.txt", "remote notes"}}));
    EXPECT_NE(log.text().find(fmt::format("Downloading locker V1 '{}' to '{}'", m_locker,
                                          m_destination.string())),
              std::string::npos);
}

// One unreadable file must not stop the others. The list as a whole carries no error; the failure
// sits in that file's own entry. entries() is of no use here because it reports every entry with
// an error as a test failure.
TEST_F(MigrateV1, FileUnderAnotherKeyFailsAloneAndLeavesNoFile) {
    seedV1("readable", "good.txt");
    seedV1("sealed for someone else", "foreign.txt", strangerKeys());

    const auto migrated = migrate(false);

    EXPECT_FALSE(migrated.error.has_value()) << migrated.error->message;
    ASSERT_EQ(migrated.files.size(), 2u);
    int failed = 0;
    for (const auto& file : migrated.files) {
        if (file.error) {
            ++failed;
            // A failed entry has an empty path, so callers must look at the error before they use
            // the path.
            EXPECT_EQ(file.path, "");
            EXPECT_NE(file.error->code, 0) << file.error->message;
        }
    }
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(destinationFiles(), (std::map<std::string, std::string>{{"good.txt", "readable"}}));
    // The scratch folder has to be gone after a failure as well, not only after a clean run.
    EXPECT_EQ(destinationTop(), std::set<std::string>{"good.txt"});
}

// A sound first-generation file spoilt one way: it fails alone, and no plaintext of it is left
// in the destination, not even in the migration's scratch folder.
struct SpoiltV1 {
    const char* label;
    // Changes the stored, encrypted bytes in place, before they are uploaded for the migration.
    std::function<void(std::string&)> spoil;
};

void PrintTo(const SpoiltV1& row, std::ostream* out) {
    *out << row.label;
}

class MigrateV1Spoilt : public MigrateV1, public testing::WithParamInterface<SpoiltV1> {
protected:
    // The bytes the emulator makes for that content, read back from a locker of their own.
    std::string soundFile(const std::string& content) const {
        // Made in a locker of its own, so the sound copy is never among the files of m_locker and
        // cannot be migrated by the test.
        const auto source = cxuuid::toString(cxuuid::makeUuidV4());
        registerLocker(source, m_owner.user.userId);
        const auto reply = cxtest::Emulator::instance().control(
            "/_emulator/cloudstorage/legacy/v1-objects",
            {{"locker_id", source},
             {"public_key_pem", publicPem(legacyKeys())},
             {"content_base64", cxcrypto::helper::toBase64(std::string_view(content))},
             {"nextcloud_path", "source.txt"}});
        return cxcs::v1::downloadDirect(
            cxuuid::CloudFileID::fromString(reply.at("uploaded_object_id").get<std::string>()),
            cxutil::Progress::create(), m_owner.user.cloud, content.size() + 1024);
    }
};

// The file ends in a 16-byte tag. The last byte belongs to it; the byte at size - 17 is the one
// just before it, the last byte of content; and cutting 5 bytes leaves 11 of the tag. Each change
// must make the file fail its check.
INSTANTIATE_TEST_SUITE_P(
    Files, MigrateV1Spoilt,
    testing::Values(
        SpoiltV1{"TagFlipped", [](std::string& bytes) { bytes.back() ^= 0x01; }},
        SpoiltV1{"ContentFlipped", [](std::string& bytes) { bytes[bytes.size() - 17] ^= 0x01; }},
        SpoiltV1{"TagCutShort", [](std::string& bytes) { bytes.resize(bytes.size() - 5); }}),
    [](const auto& info) { return info.param.label; });

TEST_P(MigrateV1Spoilt, FailsAloneAndLeavesNoPlaintext) {
    // The start is checked while the file is still sound, so a wrong download cannot pass for a
    // spoilt one. The expected string needs its length of 12 because it contains null bytes, and
    // "\0000" in it is a null byte and the digit 0, since an octal escape takes at most three
    // digits.
    auto bytes = soundFile("secret plaintext");
    // The magic as a serialised text: its byte length, then "CX01" in UTF-16BE.
    ASSERT_EQ(bytes.substr(0, 12), std::string("\0\0\0\x08\0C\0X\0000\0001", 12));
    GetParam().spoil(bytes);
    // Uploaded as a finished object. The legacy request used by seedV1 would encrypt the content
    // anew and so make a sound file around the spoilt bytes.
    cxtest::Emulator::instance().control(
        "/_emulator/cloudstorage/objects",
        {{"locker_id", m_locker},
         {"nextcloud_path", "secret.txt"},
         {"content_base64", cxcrypto::helper::toBase64(std::string_view(bytes))}});

    const auto migrated = migrate(false);

    EXPECT_FALSE(migrated.error.has_value()) << migrated.error->message;
    ASSERT_EQ(migrated.files.size(), 1u);
    EXPECT_TRUE(migrated.files[0].error.has_value());
    EXPECT_EQ(migrated.files[0].path, "");
    // Stricter than looking for files, since even an empty folder fails it. The name is read only
    // on failure, and then the folder has at least one entry.
    EXPECT_TRUE(fs::is_empty(m_destination)) << *destinationTop().begin();
}

// The path is absolute and well formed and only the folder is missing, so the error is 707004 and
// not the 800000 of a malformed path. The equal request count shows that the folder is checked
// before the cloud is asked for anything.
TEST_F(MigrateV1, MissingDestinationFailsBeforeAnyDownload) {
    seedV1("remote notes", "notes.txt");
    const auto absent = (m_root / "absent").string();
    const auto before = m_owner.user.requestCount();
    const auto migrated =
        m_owner.core->lockerMigrateV1(m_locker, privatePem(), absent, std::nullopt);
    EXPECT_TRUE(migrated.files.empty());
    expectError(migrated.error, 707004,
                coreError(7004, "Expected destination directory '" + absent + "' doesn't exist"));
    EXPECT_EQ(m_owner.user.requestCount(), before);
}

// Each call has one bad argument and is valid otherwise. A path must be absolute, so the plain
// names "destination" and "local" are refused. Code 800000 reads as 08-00000 in the text: category
// 8, number 0.
TEST_F(MigrateV1, MalformedArgumentsAreTheirTypesErrors) {
    const auto before = m_owner.user.requestCount();
    const auto badId =
        m_owner.core->lockerMigrateV1("v1", privatePem(), m_destination.string(), std::nullopt);
    EXPECT_TRUE(badId.files.empty());
    ASSERT_TRUE(badId.error.has_value());
    EXPECT_EQ(badId.error->code, 600000) << badId.error->message;
    const auto badDestination =
        m_owner.core->lockerMigrateV1(m_locker, privatePem(), "destination", std::nullopt);
    expectError(badDestination.error, 800000,
                "Error 08-00000: Invalid absolute path 'destination'");
    const auto badLocal =
        m_owner.core->lockerMigrateV1(m_locker, privatePem(), m_destination.string(), "local");
    expectError(badLocal.error, 800000, "Error 08-00000: Invalid absolute path 'local'");
    // Covers all three calls: each argument is parsed before the first request goes out.
    EXPECT_EQ(m_owner.user.requestCount(), before);
}

// Uses a user without any session, which MigrateV1 cannot offer because its constructor signs in.
TEST(MigrateV1Session, NeedsTheAccount) {
    FacadeUser owner;
    cxtest::TempDir destination;
    const auto migrated =
        owner.core->lockerMigrateV1(cxuuid::toString(cxuuid::makeUuidV4()), privatePem(),
                                    destination.path().string(), std::nullopt);
    EXPECT_TRUE(migrated.files.empty());
    expectError(migrated.error, 701006, kAccountError);
}

// The facade asks only for the account. The migration itself names the legacy journals it
// leaves out by the user's id, which only the identity carries, so it stops there.
TEST(MigrateV1Session, TheSecondGenerationMigrationNeedsTheIdentity) {
    FacadeUser owner;
    ASSERT_FALSE(owner.signIn().has_value());
    // The id belongs to no locker, yet the answer is the identity error and not one about an
    // unknown locker.
    expectError(
        owner.core->lockerMigrateV2ToV3(cxuuid::toString(cxuuid::makeUuidV4()), privatePem()).error,
        701006, kIdentityError);
}

TEST_F(MigrateV1, ADownloadNeedsOnlyTheSession) {
    seedV1("remote notes", "notes.txt");
    // The fixture signed in with the identity, so that session is ended first and a new one is
    // opened with the account alone. The seeded file stays in cloud storage.
    ASSERT_FALSE(m_owner.core->destroy().has_value());
    ASSERT_FALSE(m_owner.signIn().has_value());

    const auto migrated = migrate(false);

    EXPECT_FALSE(migrated.error.has_value()) << migrated.error->message;
    EXPECT_EQ(destinationFiles(),
              (std::map<std::string, std::string>{{"notes.txt", "remote notes"}}));
}

// Same session as in the test above, but with a local folder. Journals can only be recognised by
// the user's id, and without it they would be copied as ordinary files, so the migration stops.
TEST_F(MigrateV1, ALocalCopyNeedsTheIdentityToKnowTheOldJournals) {
    cxtest::writeFile(m_local / "local.txt", "from the disk");
    seedV1("remote notes", "notes.txt");
    ASSERT_FALSE(m_owner.core->destroy().has_value());
    ASSERT_FALSE(m_owner.signIn().has_value());

    const auto migrated = migrate(true);

    EXPECT_TRUE(migrated.files.empty());
    expectError(migrated.error, 701006, coreError(1006, "Identity data is not initialized"));
    // The remote file is not there either, although a download alone would have worked: the
    // migration stops as a whole before it puts anything in the destination.
    EXPECT_TRUE(fs::is_empty(m_destination));
}

}  // namespace
