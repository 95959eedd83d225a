/*
 * Runs the whole migration of a first-generation locker against the emulated cloud storage. Tests
 * seed objects, place local files, call perform() and compare the returned list with what is on
 * disk. The local copy comes first, so later objects meet its files as possible conflicts. Trouble
 * with a single object is recorded in that object's entry and the run goes on; a failed listing
 * sets the error of the whole list; an unusable destination or an unreadable local folder throws.
 * Two subclasses replace the decryption step to examine what remains after a failure or a kill.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "account/Account.h"
#include "cxcrypto/Helper.h"
#include "cxcrypto/Identity.h"
#include "cxcs/CloudStorageApi.h"
#include "cxexception/CxCoreException.h"
#include "cxmigration/V1ToLocalFS.h"
#include "cxutil/Progress.h"
#include "legacy/LockerV1File.h"
#include "support/CloudFixture.h"
#include "support/ExpectThrow.h"
#include "support/LockerV1Writer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "sync/migration/JournalMigration.h"
#include "zkapi/identity/IdentityData.h"

namespace {

namespace fs = std::filesystem;
using cxcore::CxCoreException;
using cxcore::migration::V1ToLocalFS;

// Base of the codes made from CxCoreException types: an entry's code is this plus the type.
// Dividing a code by 100000 gives the group of the exception, 7 for this one, which some tests
// compare instead of the exact code.
constexpr int kCore = 700000;

// Each call makes new random ids and a new key pair; only the token ties the account to the
// emulator. Legacy journal names depend on the user id, so a test has to take them from a
// migration that uses the same account.
std::shared_ptr<cxcore::Account> accountFor(const std::string& token) {
    const auto& emu = cxtest::Emulator::instance();
    const auto keys = cxcrypto::ed25519::KeyPair::generatePair();
    zkapi::vaults_v2::identity::input_identity_data_b64 input{
        cxuuid::toString(cxuuid::makeUuidV4()), cxuuid::toString(cxuuid::makeUuidV4()),
        cxcrypto::helper::toBase64(std::as_bytes(keys.publicKey.span())),
        cxcrypto::helper::toBase64(std::as_bytes(keys.privateKey.span()))};
    return std::make_shared<cxcore::Account>(
        cxcore::Account::SessionInfo(token, emu.url(), emu.url()),
        zkapi::vaults_v2::identity::identity_data::from_base64(input, std::nullopt));
}

// A first-generation file of that plain content under the tests' legacy key.
std::string v1File(const std::string& content) {
    cxtest::LockerV1Writer writer;
    // The size is passed explicitly, so content with null bytes is kept whole.
    writer.content = QByteArray(content.data(), static_cast<int>(content.size()));
    const QByteArray bytes = writer.build();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Every regular file below the folder, by path relative to it, with its content.
std::map<std::string, std::string> filesBelow(const fs::path& folder) {
    std::map<std::string, std::string> files;
    // The iterator does not enter linked folders, and symlink_status looks at the entry itself, so
    // a link never passes for a regular file. Empty folders leave no trace in the map; tests that
    // care about them check separately.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.symlink_status().type() == fs::file_type::regular) {
            files[fs::relative(entry.path(), folder).string()] = cxtest::readFile(entry.path());
        }
    }
    return files;
}

std::vector<std::string> scratchFolders(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Judged by name alone and only at the top level: a plain file with a matching name is
        // listed as well.
        if (V1ToLocalFS::isScratchName(entry.path().filename().string())) {
            names.push_back(entry.path().filename().string());
        }
    }
    return names;
}

// The migration with a decryption that writes part of the plaintext and then fails, as a reader
// that wrote its output before checking would.
class HalfWritingDecryption : public V1ToLocalFS {
public:
    using V1ToLocalFS::V1ToLocalFS;

protected:
    void decryptLockerV1File(const cxfs::AbsolutePath&,
                             const cxfs::AbsolutePath& output) const override {
        // The input is ignored. The output exists with partial content at the moment of the throw,
        // so the migration's own cleanup is what has to remove it.
        cxtest::writeFile(output.native(), "half of the plaintext");
        throw CxCoreException(CxCoreException::FailedToDecryptLockerV1File,
                              "Failed to decrypt Locker V1 file. test");
    }
};

class V1ToLocalFSTest : public cxtest::CloudFixture {
protected:
    // Both folders exist before each test; a test that needs the local one absent removes it.
    V1ToLocalFSTest() {
        fs::create_directory(m_destination);
        fs::create_directory(m_local);
    }

    // The type parameter lets a test run a subclass with the same settings. Without a local folder
    // the migration only downloads.
    template <typename Migration = V1ToLocalFS>
    std::unique_ptr<Migration> migration(bool withLocal = true) const {
        return std::make_unique<Migration>(
            m_locker, cxtest::legacyKeys().privateKey, cxfs::AbsolutePath(m_destination.string()),
            withLocal ? std::optional(cxfs::AbsolutePath(m_local.string())) : std::nullopt,
            m_account, m_api);
    }

    cxuuid::CloudFileID seedV1(const std::string& content, const std::string& path) const {
        // Takes no order, so tests that depend on the order of objects use seedV1At instead.
        return seedObject(v1File(content), path);
    }

    // An object whose id begins with the byte `order`: objects are migrated in id order.
    void seedObjectAt(int order, const std::string& bytes, const std::string& path) const {
        auto id = cxuuid::toString(cxuuid::makeUuidV4());
        // The first two hex digits of the random id are replaced: order 2 gives "02" and 10 gives
        // "0a". Orders must stay within 0 to 255 to fill exactly two digits.
        id.replace(0, 2, fmt::format("{:02x}", order));
        emu().control("/_emulator/cloudstorage/objects",
                      {{"locker_id", lockerText()},
                       {"object_id", id},
                       {"nextcloud_path", path},
                       {"content_base64", cxcrypto::helper::toBase64(std::string_view(bytes))}});
    }
    void seedV1At(int order, const std::string& content, const std::string& path) const {
        seedObjectAt(order, v1File(content), path);
    }

    std::string destination(const std::string& relative) const {
        return (m_destination / relative).string();
    }

    static std::map<std::string, int> byPath(const cxcore::LockerFileInfoList& list) {
        // Entries that share a path collapse into one, so a test with repeated paths compares a
        // vector. The values are 0 for a folder and 1 for a file. The error message is read only
        // when the expectation fails, which is when an error is present.
        std::map<std::string, int> paths;
        for (const auto& file : list.files) {
            EXPECT_FALSE(file.error) << file.error->message;
            paths[file.path] = static_cast<int>(file.type);
        }
        return paths;
    }

    cxtest::TempDir m_root;
    // These initializers rely on declaration order: m_root comes first, and the constructor body
    // then creates the folders.
    fs::path m_destination = m_root / "destination";
    fs::path m_local = m_root / "local";
    std::shared_ptr<cxcore::Account> m_account = accountFor(m_token);
};

TEST_F(V1ToLocalFSTest, ConflictNames) {
    const auto m = migration();
    const struct {
        const char* name;
        unsigned index;
        const char* expected;
    } cases[] = {
        {"report.pdf", 0, "report_conflict.pdf"},     {"report.pdf", 1, "report_conflict(1).pdf"},
        {"report.pdf", 99, "report_conflict(99).pdf"}, {"archive.tar.gz", 0, "archive.tar_conflict.gz"},
        {"notes", 0, "notes_conflict"},                {"notes", 7, "notes_conflict(7)"},
        {".profile", 0, "_conflict.profile"},
    };
    // The suffix goes before the last dot, index 0 carries no number, and a name without a dot
    // gets it at the end. For ".profile" the last dot is the first character, so the stem is empty
    // and the suffix leads.
    for (const auto& c : cases) {
        EXPECT_EQ(m->conflictFilename(cxfs::Filename(c.name), c.index).utf8(), c.expected)
            << c.name << " " << c.index;
    }
}

TEST_F(V1ToLocalFSTest, LegacyJournalNamesFollowTheUnitPattern) {
    const auto names = migration()->legacyJournalNames();
    ASSERT_EQ(names.size(), 4u);
    // Units count from 1 while the vector counts from 0, so unit 1 is names[0].
    for (int unit = 1; unit <= 4; ++unit) {
        EXPECT_EQ(names[unit - 1],
                  cxsync::migration::legacyDbName(
                      fmt::format(fmt::runtime(cxsync::migration::kLegacyUnitUrlPattern), unit),
                      m_locker, m_account->getUserId()));
    }
}

TEST_F(V1ToLocalFSTest, MissingOrFileDestinationFailsBeforeAnything) {
    seedV1("a", "a.txt");
    cxtest::writeFile(m_local / "local.txt", "local");
    // The first path is never created; the second becomes a regular file, which must be refused
    // like an absent one.
    for (const auto& path : {m_root / "absent", m_root / "a-file"}) {
        if (path.filename() == "a-file") {
            cxtest::writeFile(path, "x");
        }
        const auto m = std::make_unique<V1ToLocalFS>(
            m_locker, cxtest::legacyKeys().privateKey, cxfs::AbsolutePath(path.string()),
            cxfs::AbsolutePath(m_local.string()), m_account, m_api);
        EXPECT_CX_THROW(m->perform(), CxCoreException, CxCoreException::DestinationDirectoryMissing,
                        "Expected destination directory '" + path.string() + "' doesn't exist");
    }
    // A bad destination is noticed before the listing is requested, so no request reaches the
    // storage.
    EXPECT_TRUE(requests("/v1/uploaded-objects").empty());
    EXPECT_TRUE(fs::is_empty(m_destination));
}

TEST_F(V1ToLocalFSTest, EmptyLockerWithoutLocalFolderGivesEmptyList) {
    const auto result = migration(false)->perform();
    EXPECT_TRUE(result.files.empty());
    EXPECT_FALSE(result.error);
    EXPECT_TRUE(fs::is_empty(m_destination));
}

TEST_F(V1ToLocalFSTest, RemoteObjectsLandAtTheirLegacyPaths) {
    seedV1("top", "top.txt");
    seedV1("deep", "Documents/2019/deep.txt");
    seedV1("", "empty.bin");
    const auto big = cxfs::FileSandbox::generateRandomData(100000);
    seedV1(big, "Media/big.raw");

    // The list names only the files: the folders Documents and Media are created on the way but
    // get no entries, unlike folders copied from the local locker.
    const auto result = migration(false)->perform();

    EXPECT_FALSE(result.error);
    EXPECT_EQ(byPath(result), (std::map<std::string, int>{{destination("top.txt"), 1},
                                                         {destination("Documents/2019/deep.txt"), 1},
                                                         {destination("empty.bin"), 1},
                                                         {destination("Media/big.raw"), 1}}));
    EXPECT_EQ(filesBelow(m_destination),
              (std::map<std::string, std::string>{{"top.txt", "top"},
                                                  {"Documents/2019/deep.txt", "deep"},
                                                  {"empty.bin", ""},
                                                  {"Media/big.raw", big}}));
    struct stat status {};
    ASSERT_EQ(::stat(destination("top.txt").c_str(), &status), 0);
    // The mask covers the rights of group and others, which must all be off.
    EXPECT_EQ(status.st_mode & 0077, 0u) << "decrypted files are private to the user";
    EXPECT_TRUE(scratchFolders(m_destination).empty());
}

TEST_F(V1ToLocalFSTest, LocalFolderIsCopiedWithoutJournalsLinksOrSpecialFiles) {
    fs::create_directories(m_local / "sub/inner");
    fs::create_directory(m_local / "emptydir");
    cxtest::writeFile(m_local / "a.txt", "a");
    cxtest::writeFile(m_local / "sub/inner/b.txt", "b");
    // Journals are recognised by name at the top of the local folder only; the same name inside
    // sub is an ordinary file and is copied.
    const auto journal = migration()->legacyJournalNames()[2].utf8();
    cxtest::writeFile(m_local / journal, "journal");
    cxtest::writeFile(m_local / "sub" / journal, "not a journal here");
    // What lies outside the local folder must not come in through links.
    fs::create_directories(m_root / "outside/secret");
    cxtest::writeFile(m_root / "outside/secret/key.txt", "outside");
    fs::create_symlink(m_root / "outside/secret/key.txt", m_local / "file-link");
    fs::create_directory_symlink(m_root / "outside/secret", m_local / "dir-link");
    fs::create_symlink(m_root / "nowhere", m_local / "dangling");
    // Opening a FIFO for reading waits for a writer, so a copy that took it for a file would hang
    // here.
    ASSERT_EQ(::mkfifo((m_local / "fifo").c_str(), 0600), 0);

    const auto result = migration()->perform();

    EXPECT_FALSE(result.error);
    EXPECT_EQ(byPath(result),
              (std::map<std::string, int>{{destination("a.txt"), 1},
                                          {destination("sub"), 0},
                                          {destination("sub/inner"), 0},
                                          {destination("sub/inner/b.txt"), 1},
                                          {destination("sub/" + journal), 1},
                                          {destination("emptydir"), 0}}));
    EXPECT_EQ(filesBelow(m_destination),
              (std::map<std::string, std::string>{{"a.txt", "a"},
                                                  {"sub/inner/b.txt", "b"},
                                                  {"sub/" + journal, "not a journal here"}}));
    for (const char* name : {"file-link", "dir-link", "dangling", "fifo"}) {
        // symlink_status does not follow links; a copied dangling link would otherwise look
        // absent.
        EXPECT_FALSE(fs::exists(fs::symlink_status(m_destination / name))) << name;
    }
    EXPECT_TRUE(fs::is_directory(m_destination / "emptydir"));
    EXPECT_TRUE(fs::exists(m_local / journal)) << "nothing is removed from the local folder";
}

TEST_F(V1ToLocalFSTest, MissingLocalFolderStillDownloads) {
    fs::remove(m_local);
    seedV1("remote", "r.txt");
    // An absent local folder counts as an empty one, in contrast to a folder that exists but
    // cannot be read.
    const auto result = migration()->perform();
    EXPECT_FALSE(result.error);
    EXPECT_EQ(byPath(result), (std::map<std::string, int>{{destination("r.txt"), 1}}));
}

TEST_F(V1ToLocalFSTest, UnreadableLocalFolderFailsTheMigration) {
    if (::geteuid() == 0) {
        // root reads every folder; a file in place of the folder cannot be walked either.
        fs::remove(m_local);
        cxtest::writeFile(m_local, "not a folder");
    } else {
        fs::permissions(m_local, fs::perms::none);
    }
    try {
        migration()->perform();
        ADD_FAILURE() << "no exception";
    } catch (const CxCoreException& e) {
        EXPECT_EQ(e.errorType(), CxCoreException::FailedToParseLocalFiles);
    }
    // Gives the rights back so that the temporary folder can be cleaned up afterwards.
    fs::permissions(m_local, fs::perms::owner_all);
}

TEST_F(V1ToLocalFSTest, EqualContentIsReusedAndDifferentContentGetsConflictNames) {
    cxtest::writeFile(m_local / "name.ext", "local");
    seedV1At(1, "local", "name.ext");   // equal to the copied file: lands on it
    seedV1At(2, "first", "name.ext");   // different: the first conflict name
    seedV1At(3, "second", "name.ext");  // different from both: the next one
    seedV1At(4, "first", "name.ext");   // equal to the first conflict copy: lands on it
    seedV1At(5, "plain", "notes");      // a name without a dot
    seedV1At(6, "other", "notes");

    const auto result = migration()->perform();

    EXPECT_FALSE(result.error);
    // A vector keeps order and repeats. The copied local file comes first, then the six objects in
    // id order, so seven entries stand for only five files on disk.
    std::vector<std::string> paths;
    for (const auto& file : result.files) {
        EXPECT_FALSE(file.error);
        paths.push_back(file.path);
    }
    EXPECT_EQ(paths, (std::vector<std::string>{
                         destination("name.ext"), destination("name.ext"),
                         destination("name_conflict.ext"), destination("name_conflict(1).ext"),
                         destination("name_conflict.ext"), destination("notes"),
                         destination("notes_conflict")}));
    EXPECT_EQ(filesBelow(m_destination),
              (std::map<std::string, std::string>{{"name.ext", "local"},
                                                  {"name_conflict.ext", "first"},
                                                  {"name_conflict(1).ext", "second"},
                                                  {"notes", "plain"},
                                                  {"notes_conflict", "other"}}));
}

TEST_F(V1ToLocalFSTest, AllConflictNamesTakenFailsThatObjectOnly) {
    fs::create_directory(m_destination / "docs");
    cxtest::writeFile(m_destination / "docs/full.txt", "taken");
    // Fills all 100 conflict names: index 0 without a number, then (1) to (99).
    for (int i = 0; i < 100; ++i) {
        const auto name = i == 0 ? std::string("full_conflict.txt")
                                 : fmt::format("full_conflict({}).txt", i);
        cxtest::writeFile(m_destination / "docs" / name, "taken " + std::to_string(i));
    }
    seedV1At(1, "new content", "docs/full.txt");
    seedV1At(2, "fine", "docs/fine.txt");

    const auto result = migration(false)->perform();

    EXPECT_FALSE(result.error);
    ASSERT_EQ(result.files.size(), 2u);
    ASSERT_TRUE(result.files[0].error);
    EXPECT_EQ(result.files[0].error->code, kCore + CxCoreException::FailedToResolveDestination);
    EXPECT_NE(result.files[0].error->message.find(
                  "Failed to resolve destination path for 'docs/full.txt'"),
              std::string::npos)
        << result.files[0].error->message;
    // A failed object has no destination, so its path stays empty.
    EXPECT_TRUE(result.files[0].path.empty());
    EXPECT_FALSE(result.files[1].error);
    EXPECT_EQ(result.files[1].path, destination("docs/fine.txt"));
    EXPECT_EQ(cxtest::readFile(m_destination / "docs/full.txt"), "taken");
    // The taken file, its 100 conflict copies and fine.txt make 102.
    EXPECT_EQ(filesBelow(m_destination).size(), 102u);
}

TEST_F(V1ToLocalFSTest, ObjectWithoutPathIsSkipped) {
    // Seeded without a path, this object has no place to go; it is passed over without an entry or
    // an error.
    seedObject(v1File("no path"));
    seedV1("with path", "p.txt");
    const auto result = migration(false)->perform();
    EXPECT_FALSE(result.error);
    EXPECT_EQ(byPath(result), (std::map<std::string, int>{{destination("p.txt"), 1}}));
    EXPECT_EQ(filesBelow(m_destination), (std::map<std::string, std::string>{{"p.txt", "with path"}}));
}

// A client that notes the bound each download is given.
class BoundNotingApi : public cxcs::CloudStorageApi {
public:
    using CloudStorageApi::CloudStorageApi;
    void downloadFileAsStream(std::string_view url, std::ofstream& stream,
                              std::shared_ptr<cxutil::Progress> progress,
                              std::uint64_t maxBytes) const override {
        // Notes the bound and then forwards the download unchanged, so the migration works as
        // usual. The vector is mutable because the override is const.
        bounds.push_back(maxBytes);
        CloudStorageApi::downloadFileAsStream(url, stream, std::move(progress), maxBytes);
    }
    mutable std::vector<std::uint64_t> bounds;
};

TEST_F(V1ToLocalFSTest, EveryDownloadIsBoundedByTheLargestFileTheFormatAllows) {
    const auto api = std::make_shared<BoundNotingApi>(
        cxnet::http::AuthData{cxnet::http::AuthType::Bearer, m_token}, emu().url(),
        emu().settings());
    seedV1("one", "one.txt");
    seedV1("two", "two.txt");
    const auto result =
        V1ToLocalFS(m_locker, cxtest::legacyKeys().privateKey,
                    cxfs::AbsolutePath(m_destination.string()), std::nullopt, m_account, api)
            .perform();
    EXPECT_FALSE(result.error);
    // Both objects are tiny, yet each download gets the format's maximum, so the bound does not
    // come from the object's size. The parentheses build two equal elements.
    EXPECT_EQ(api->bounds, std::vector<std::uint64_t>(2, cxcore::kMaxLockerV1FileSize));
}

TEST_F(V1ToLocalFSTest, DecryptionFailureLeavesNoFile) {
    std::string broken = v1File("secret plaintext");
    broken.back() = static_cast<char>(broken.back() ^ 1);  // the content's tag
    seedV1At(1, "fine", "fine.txt");
    seedObjectAt(2, broken, "broken.txt");
    seedObjectAt(3, "not a first-generation file", "plain.txt");

    const auto result = migration(false)->perform();

    // The third object is no locker file at all and ends in a format error, while the changed tag
    // ends in a cipher error; both get an entry, and neither ends the run.
    ASSERT_EQ(result.files.size(), 3u);
    EXPECT_FALSE(result.files[0].error);
    ASSERT_TRUE(result.files[1].error);
    EXPECT_EQ(result.files[1].error->code / 100000, 1) << "the content's authentication fails";
    ASSERT_TRUE(result.files[2].error);
    EXPECT_EQ(result.files[2].error->code, kCore + CxCoreException::FailedToDecryptLockerV1File);
    EXPECT_EQ(filesBelow(m_destination), (std::map<std::string, std::string>{{"fine.txt", "fine"}}));
}

TEST_F(V1ToLocalFSTest, PlaintextOfAFailedDecryptionIsRemoved) {
    seedV1At(1, "x", "half.txt");
    const auto result = migration<HalfWritingDecryption>(false)->perform();
    ASSERT_EQ(result.files.size(), 1u);
    ASSERT_TRUE(result.files[0].error);
    EXPECT_EQ(result.files[0].error->code, kCore + CxCoreException::FailedToDecryptLockerV1File);
    // An empty destination shows that the half-written text and the scratch folder around it are
    // both gone.
    EXPECT_TRUE(fs::is_empty(m_destination));
}

TEST_F(V1ToLocalFSTest, DirectoryInTheWayFailsTheRename) {
    // A folder that holds something stands where the file should go. The migration picks no
    // conflict name here; the final rename fails, and the folder and its content stay.
    fs::create_directories(m_destination / "taken.txt/inside");
    seedV1("content", "taken.txt");
    const auto result = migration(false)->perform();
    ASSERT_EQ(result.files.size(), 1u);
    ASSERT_TRUE(result.files[0].error);
    EXPECT_EQ(result.files[0].error->code / 100000, 8) << result.files[0].error->message;
    EXPECT_TRUE(fs::is_directory(m_destination / "taken.txt/inside"));
    EXPECT_TRUE(scratchFolders(m_destination).empty());
}

TEST_F(V1ToLocalFSTest, FailedListingKeepsTheLocalEntries) {
    cxtest::writeFile(m_local / "kept.txt", "kept");
    seedV1("remote", "r.txt");
    // The listing is refused although the local files are copied, so the error belongs to the
    // whole list and the copied entry stays in it.
    fault({{"method", "GET"}, {"path", "/v1/uploaded-objects"}, {"status", 403}});

    const auto result = migration()->perform();

    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code / 100000, 5);
    EXPECT_EQ(byPath(result), (std::map<std::string, int>{{destination("kept.txt"), 1}}));
}

TEST_F(V1ToLocalFSTest, ScratchFoldersOfEarlierRunsGoAndTheirNamesAreReserved) {
    // Matches the pattern of a scratch folder, so the next run removes it with its content.
    const auto stale = m_destination / ".cxmigration-97123456";
    fs::create_directory(stale);
    cxtest::writeFile(stale / "0a1b_dec", "plaintext of a killed run");
    // Only folders that a migration makes are taken for its own.
    cxtest::writeFile(m_destination / ".cxmigration-notes", "user file");
    fs::create_directory(m_destination / ".cxmigration-");
    // A path into a scratch name is refused, since a file put there would be deleted with the
    // folder by a later run.
    seedV1At(1, "into the scratch", ".cxmigration-b000001/x.txt");
    seedV1At(2, "ok", "ok.txt");

    const auto result = migration(false)->perform();

    EXPECT_FALSE(fs::exists(stale));
    // The remaining name belongs to a plain file, which the cleanup leaves alone. The folder
    // ".cxmigration-" has nothing after the dash and does not count as a scratch name.
    EXPECT_TRUE(scratchFolders(m_destination) == std::vector<std::string>{".cxmigration-notes"});
    EXPECT_TRUE(fs::is_directory(m_destination / ".cxmigration-"));
    ASSERT_EQ(result.files.size(), 2u);
    ASSERT_TRUE(result.files[0].error);
    EXPECT_EQ(result.files[0].error->code, kCore + CxCoreException::FailedToResolveDestination);
    EXPECT_FALSE(result.files[1].error);
    EXPECT_EQ(filesBelow(m_destination),
              (std::map<std::string, std::string>{{".cxmigration-notes", "user file"},
                                                  {"ok.txt", "ok"}}));
}

TEST_F(V1ToLocalFSTest, LogsWhatItSkipsAndWhatFails) {
    const auto journal = migration()->legacyJournalNames()[0].utf8();
    cxtest::writeFile(m_local / journal, "journal");
    fs::create_symlink(m_root / "elsewhere", m_local / "link");
    const auto noPath = seedObject(v1File("no path"));
    seedV1At(1, "x", "doc.txt");
    seedObjectAt(2, "garbage", "bad.txt");
    // Capturing starts after the setup, so only the run below is recorded.
    cxtest::LogCapture log({"migration", "timer", "cxexception"});

    const auto result = migration()->perform();

    const auto text = log.text();
    // The counts follow from the setup: the journal and the link are skipped, so 0 local files are
    // copied, and the 2 downloads include the object whose decryption fails but not the one
    // without a path.
    for (const std::string& line : std::vector<std::string>{
             "Copying local locker to destination directory...",
             "Skipping file '" + journal + "' while copying local files",
             "Skipping link or special file 'name withheld' while copying local files",
             "name withheld is 'link'",
             "Copied '0' files from local locker",
             "Downloading remote locker...",
             "Skipping file/dir with object id '" + noPath.toString() +
                 "' because nextcloud path is empty",
             std::string("Failed to migrate object id '"),
             "Downloaded '2' files from remote locker",
             "Files migrated: '2'",
             "End of locker V1 migration '" + lockerText() + "'",
         }) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    EXPECT_EQ(result.files.size(), 2u);
}

// The migration stopped for good right after the plain content of its first object exists.
class KilledAfterDecryption : public V1ToLocalFS {
public:
    KilledAfterDecryption(std::function<void(const std::string&)> report, cxuuid::LockerID locker,
                          const fs::path& destination, std::shared_ptr<cxcore::Account> account,
                          std::shared_ptr<cxcs::CloudStorageApi> api)
        : V1ToLocalFS(locker, cxtest::legacyKeys().privateKey,
                      cxfs::AbsolutePath(destination.string()), std::nullopt, std::move(account),
                      std::move(api)),
          m_report(std::move(report)) {}

protected:
    void decryptLockerV1File(const cxfs::AbsolutePath& file,
                             const cxfs::AbsolutePath& output) const override {
        // The real decryption runs first, so the plain content is complete when its path is
        // reported to the parent.
        V1ToLocalFS::decryptLockerV1File(file, output);
        m_report(output.utf8());
        // pause() returns after a handled signal, so the loop makes sure that only a kill ends the
        // process and no cleanup code runs.
        for (;;) {
            ::pause();
        }
    }

private:
    std::function<void(const std::string&)> m_report;
};

TEST_F(V1ToLocalFSTest, KilledMigrationLeavesNoPlaintextOutsideTheDestination) {
    // The random id makes the text unique, so finding it in another file can only mean that
    // plaintext got out.
    const std::string secret = "plaintext that must stay inside " + cxuuid::toString(cxuuid::makeUuidV4());
    seedV1At(1, secret, "Secret/s.txt");
    seedV1At(2, "later", "later.txt");
    const auto tmp = m_root / "tmp";
    fs::create_directory(tmp);

    std::string decrypted;
    {
        cxsync::test::LiveChild child([&](const std::function<void(const std::string&)>& writeLine) {
            // The system's temporary folder of the child, watched by the parent.
            ::setenv("TMPDIR", tmp.c_str(), 1);
            const auto api = std::make_shared<cxcs::CloudStorageApi>(
                cxnet::http::AuthData{cxnet::http::AuthType::Bearer, m_token}, emu().url(),
                emu().settings());
            KilledAfterDecryption(writeLine, m_locker, m_destination, accountFor(m_token), api)
                .perform();
        });
        // The line arrives only after the first decryption, so the kill falls while the plaintext
        // is on disk and before the migration can do anything more with it.
        ASSERT_TRUE(child.readLine(decrypted));
        child.kill();
    }

    // The plain content existed, and only inside the destination.
    EXPECT_EQ(decrypted.rfind(m_destination.string() + "/", 0), 0u) << decrypted;
    EXPECT_EQ(cxtest::readFile(decrypted), secret);
    EXPECT_TRUE(fs::is_empty(tmp));
    // Everything outside the destination is searched, including the local folder. The prefix ends
    // with a slash so that a neighbour whose name merely begins alike is not taken for the
    // destination. rfind with position 0 tests for a prefix.
    for (const auto& entry : fs::recursive_directory_iterator(m_root.path())) {
        const auto path = entry.path().string();
        if (entry.symlink_status().type() == fs::file_type::regular &&
            path.rfind(m_destination.string() + "/", 0) != 0) {
            EXPECT_EQ(cxtest::readFile(entry.path()).find(secret), std::string::npos) << path;
        }
    }
    // The kill leaves the scratch folder behind; nothing in the process could remove it, so a
    // later run must.
    EXPECT_EQ(scratchFolders(m_destination).size(), 1u);

    // The next run clears what the killed one left and completes.
    const auto result = migration(false)->perform();
    EXPECT_FALSE(result.error);
    EXPECT_EQ(byPath(result), (std::map<std::string, int>{{destination("Secret/s.txt"), 1},
                                                         {destination("later.txt"), 1}}));
    EXPECT_EQ(filesBelow(m_destination),
              (std::map<std::string, std::string>{{"Secret/s.txt", secret}, {"later.txt", "later"}}));
}

}  // namespace
