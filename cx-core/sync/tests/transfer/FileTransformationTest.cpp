/*
 * Drives transformFile, which brings a local file to the state its pin asks for: a pinned
 * placeholder gets its content, and an unpinned file with content is turned into a placeholder. A
 * test makes a remote node, lays down a placeholder or a synced file for it, often spoils one
 * detail, runs the task and then compares the file, its journal record and the transaction folder.
 * An onload passes through that folder as an encrypted download and a decrypted file before the
 * swap. The swap hook is state shared by the process, so the tests that set it must clear it
 * again.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cxcrypto/CryptoException.h"
#include "cxexception/CxCoreException.h"
#include "cxfs/FileHandle.h"
#include "cxfs/FileOperations.h"
#include "support/ExpectThrow.h"
#include "support/TempDir.h"
#include "sync/CxSyncException.h"
#include "sync/tasks/RemoteTasks.h"
#include "transfer/FileTransformation.h"
#include "transfer/TransferFixture.h"

namespace cxcore::sync::test {
namespace {

using cxfs::PinState;
using cxsync::CxSyncException;

// A missing folder gives an empty list, so a test that needs the folder to be absent checks that
// separately. Sorting makes the result independent of the order in which the directory is read.
std::vector<std::string> namesIn(const cxfs::AbsolutePath& folder) {
    std::vector<std::string> names;
    if (!std::filesystem::exists(folder.native())) {
        return names;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder.native())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Adds the task and message helpers to the transfer fixture. Tests that spoil a node do so before
// taskFor, because the task is made from the node as it is at that call.
class FileTransformationTest : public TransferFixture {
protected:
    std::shared_ptr<cxsync::UpdateRemoteTask> taskFor(const cxsync::TreeMetadataNode& node) {
        return cxsync::UpdateRemoteTask::create(lockerId(), node);
    }
    void transform(const std::shared_ptr<cxsync::UpdateRemoteTask>& task) {
        transformFile(m_folder.root(), task, m_journal, m_cloud.m_api);
    }
    // Transaction files are named by node id and not by path, so a later onload of the same node
    // finds what an earlier one left. The suffix ".enc" gives the encrypted download, no suffix
    // the decrypted file.
    cxfs::AbsolutePath txn(const cxsync::TreeMetadataNode& node, const std::string& suffix = "") {
        return m_folder.root() / kTxnPath / cxfs::Filename(node.id.toString() + suffix);
    }
    // Builds the whole message, so a test pins down which check refused the file and not merely
    // that one did.
    std::string offloadFailure(const std::string& relative, const std::string& reason) {
        return "Offloading of '" + relative + "' fails, because file is not in sync: '" + reason +
               "'";
    }
    std::string onloadFailure(const std::string& relative, const std::string& reason) {
        return "Onloading of '" + relative + "' fails, because file is not in sync: '" + reason +
               "'";
    }
};

TEST_P(FileTransformationTest, OnloadReplacesThePlaceholderWithTheContent) {
    const auto node = remoteFile("docs/a.txt", "the content of a", 1600000123);
    // The placeholder goes into "docs", so that folder must exist first.
    std::filesystem::create_directories(path("docs").native());
    const auto before = placeholder(node, PinState::Pinned);
    const auto task = taskFor(node);

    transform(task);

    EXPECT_EQ(content("docs/a.txt"), "the content of a");
    const auto after = info("docs/a.txt");
    EXPECT_FALSE(after.isOffloaded());
    EXPECT_EQ(after.pinState, PinState::Pinned);
    EXPECT_EQ(after.modTime, 1600000123);
    EXPECT_EQ(after.size, node.size);
    EXPECT_EQ(after.vexoId, cxfs::VexoID(lockerId(), node.id));
    // Onload puts a new file under the old name and does not fill the placeholder, so the local id
    // changes. The journal record must take the new id, or the next transform would see the file
    // as replaced.
    EXPECT_NE(after.localId, before.localId);
    struct stat st {};
    ASSERT_EQ(::stat(path("docs/a.txt").native().c_str(), &st), 0);
    // The mask drops the file type bits. The content must come out accessible to its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const auto record = m_journal->get_file_record(node.id);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->inode, after.localId);
    EXPECT_EQ(record->path, node.path);
    EXPECT_EQ(task->progress->proportionDone(), 1.0);
    EXPECT_TRUE(namesIn(m_folder.root() / kTxnPath).empty());
}

// The swapped-in file is a new one, so the mode has to be carried over from the placeholder. 0640
// differs from the 0600 of a plain onload, so a default mode would not pass.
TEST_P(FileTransformationTest, OnloadKeepsAPlaceholdersChangedMode) {
    const auto node = remoteFile("a", "abc");
    placeholder(node, PinState::Pinned);
    ASSERT_EQ(::chmod(path("a").native().c_str(), 0640), 0);
    transform(taskFor(node));
    struct stat st {};
    ASSERT_EQ(::stat(path("a").native().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(content("a"), "abc");
}

TEST_P(FileTransformationTest, DirectoryOrMissingFileOnlyFinishesTheProgress) {
    const auto directory = cxsync::TreeMetadataNode::createDirectory(
        cxfs::RelativePath("d"), cxuuid::NodeID(cxuuid::makeUuidV4()), 1600000000, false);
    // The node has remote content, but no placeholder is laid down for it. Without a local file no
    // pin state asks for the content, so nothing may be fetched.
    const auto missing = remoteFile("missing.txt", "never fetched");
    for (const auto& node : {directory, missing}) {
        const auto task = taskFor(node);
        transform(task);
        EXPECT_TRUE(task->progress->isFinished());
        EXPECT_EQ(task->progress->proportionDone(), 1.0);
    }
    EXPECT_FALSE(std::filesystem::exists(path("missing.txt").native()));
    // Not even the transaction folder may be made when there is nothing to transform.
    EXPECT_FALSE(std::filesystem::exists((m_folder.root() / kTxnPath).native()));
    EXPECT_EQ(downloads(), 0u);
}

// A starting state that a transform must accept as it is; the flag chooses between a placeholder
// and a file with content.
struct LeftAloneCase {
    std::string name;
    bool offloaded;
    PinState pinState;
};

TEST_P(FileTransformationTest, FilesInTheWantedStateAreLeftAlone) {
    // An offloaded pinned file and a present unpinned one are left out, since those two start an
    // onload or an offload.
    const std::vector<LeftAloneCase> cases = {
        {"present pinned", false, PinState::Pinned},
        {"present unspecified", false, PinState::Unspecified},
        {"offloaded unpinned", true, PinState::Unpinned},
        {"offloaded unspecified", true, PinState::Unspecified},
    };
    int n = 0;
    for (const auto& c : cases) {
        const auto name = "f" + std::to_string(n++);
        const auto node = remoteFile(name, "content of " + name);
        const auto before = c.offloaded ? placeholder(node, c.pinState)
                                        : syncedFile(node, "content of " + name, c.pinState);
        const auto task = taskFor(node);
        transform(task);
        const auto after = info(name);
        EXPECT_EQ(content(name), c.offloaded ? "" : "content of " + name) << c.name;
        EXPECT_EQ(after.isOffloaded(), c.offloaded) << c.name;
        EXPECT_EQ(after.pinState, c.pinState) << c.name;
        // An unchanged local id shows that the file was not swapped for an equal one.
        EXPECT_EQ(after.localId, before.localId) << c.name;
        EXPECT_EQ(after.modTime, before.modTime) << c.name;
        EXPECT_TRUE(task->progress->isFinished()) << c.name;
    }
    EXPECT_EQ(downloads(), 0u);
}

// Offloading empties the file in place, unlike an onload, which replaces it. The local id
// therefore stays, and so does the inode in the journal.
TEST_P(FileTransformationTest, OffloadWipesTheContentAndKeepsIdentitySizeAndTime) {
    const auto node = remoteFile("a.bin", "some content to offload", 1600000456);
    const auto before = syncedFile(node, "some content to offload", PinState::Unpinned);
    const auto task = taskFor(node);

    transform(task);

    const auto after = info("a.bin");
    EXPECT_EQ(content("a.bin"), "");
    EXPECT_TRUE(after.isOffloaded());
    EXPECT_EQ(after.pinState, PinState::Unpinned);
    EXPECT_EQ(after.localId, before.localId);
    // The file now reads as empty, yet the reported size is still the node's.
    EXPECT_EQ(after.size, node.size);
    EXPECT_EQ(after.modTime, 1600000456);
    EXPECT_EQ(after.vexoId, cxfs::VexoID(lockerId(), node.id));
    EXPECT_EQ(m_journal->get_file_record(node.id)->inode, before.localId);
    EXPECT_TRUE(task->progress->isFinished());
}

// Each case spoils one thing that offloading must find; the file then stays as it was.
TEST_P(FileTransformationTest, OffloadRefusesAFileThatIsNotTheSyncedVersion) {
    using Record = cxsync::journal::FileRecord;
    using Node = cxsync::TreeMetadataNode;
    // The cases pair the expected reason with a function that spoils a synced file. The function
    // gets the record and the node by reference; a changed record takes effect only once it is
    // written back to the journal, while a changed node reaches the task made afterwards.
    const std::string plain = "exactly what was synced";
    const std::vector<
        std::pair<std::string, std::function<void(const std::string&, Record&, Node&)>>>
        cases = {
            {"file record not found",
             [&](const std::string&, Record& record, Node&) {
                 m_journal->delete_file_record(record.path, false);
             }},
            {"unexpected file record found",
             [&](const std::string&, Record& record, Node&) {
                 // The old row goes first, then the same node id is stored under another path, so
                 // a lookup by id finds a record whose path does not fit.
                 m_journal->delete_file_record(record.path, false);
                 record.path = cxfs::RelativePath("elsewhere/" + record.path.utf8());
                 m_journal->set_file_record(record);
             }},
            {"unexpected file record found",
             [&](const std::string&, Record& record, Node&) {
                 // One byte more than the node's size, with the rest of the record correct.
                 record.file_size = cxsync::FileSize(record.file_size.get() + 1);
                 m_journal->set_file_record(record);
             }},
            {"unexpected file record found",
             [&](const std::string&, Record& record, Node&) {
                 record.checksum = cxcrypto::sha1::calculateSha1(std::as_bytes(std::span("x", 1)));
                 m_journal->set_file_record(record);
             }},
            {"unexpected file record found",
             [&](const std::string&, Record&, Node& node) { node.checksum.reset(); }},
            {"vexo_id differs",
             [&](const std::string& name, Record&, Node& node) {
                 // Copied in from elsewhere: no identity at all.
                 const auto file = info(name);
                 cxfs::FileHandle handle(path(name), cxfs::AccessFlag::Write,
                                         cxfs::CreationFlag::OpenExisting, cxfs::ExtraFlag::None);
                 // Local id and size stay correct, so the missing identity is the one thing wrong
                 // with the attribute.
                 cxfs::setVexoAttr(handle, cxfs::VexoAttr({}, PinState::Unpinned, file.localId,
                                                          node.size, std::nullopt));
             }},
            {"vexo_id differs",
             [&](const std::string& name, Record&, Node& node) {
                 const auto file = info(name);
                 cxfs::FileHandle handle(path(name), cxfs::AccessFlag::Write,
                                         cxfs::CreationFlag::OpenExisting, cxfs::ExtraFlag::None);
                 // The locker is right but the node id is new: the file claims to be some other
                 // node.
                 cxfs::setVexoAttr(
                     handle, cxfs::VexoAttr(
                                 {}, PinState::Unpinned, file.localId, node.size,
                                 cxfs::VexoID(lockerId(), cxuuid::NodeID(cxuuid::makeUuidV4()))));
             }},
            {"local_id differs",
             [&](const std::string&, Record& record, Node&) {
                 // The file on disk keeps its id while the record names another, as if the file
                 // had been replaced after the last sync.
                 record.inode = cxsync::LocalFileId(record.inode.get() + 1000);
                 m_journal->set_file_record(record);
             }},
            {"file size differs",
             [&](const std::string& name, Record&, Node&) {
                 // Appending keeps the attributes and the record but makes the file longer than
                 // the synced version.
                 std::ofstream(path(name).native(), std::ios::app) << "more";
             }},
            {"checksum differs",
             [&](const std::string& name, Record&, Node&) {
                 // Opening for both reading and writing does not truncate, so this overwrites the
                 // first byte alone: "exactly" becomes "Exactly". The size still fits, and the
                 // digest has to catch the change.
                 std::fstream out(path(name).native(), std::ios::in | std::ios::out);
                 out << "E";
             }},
        };
    int n = 0;
    for (const auto& [reason, spoil] : cases) {
        const auto name = "f" + std::to_string(n++);
        auto node = remoteFile(name, plain);
        const auto synced = syncedFile(node, plain, PinState::Unpinned);
        auto record = recordOf(node, synced);
        spoil(name, record, node);
        // Taken after the spoiling, so the comparison below shows what the refused offload did and
        // not what the case itself changed.
        const auto before = info(name);
        const auto contentBefore = content(name);
        EXPECT_CX_THROW(transform(taskFor(node)), CxSyncException,
                        cxsync::SyncErrorType::cxSyncOffloadNotInSync,
                        offloadFailure(name, reason));
        const auto after = info(name);
        EXPECT_EQ(content(name), contentBefore) << reason;
        EXPECT_FALSE(after.isOffloaded()) << reason;
        EXPECT_EQ(after.modTime, before.modTime) << reason;
    }
}

TEST_P(FileTransformationTest, OnloadWithoutTheSyncFolderFailsAndMakesNothing) {
    const auto node = remoteFile("a", "abc");
    placeholder(node, PinState::Pinned);
    // Without this folder there is no place for the transaction files. The onload must report that
    // and not bring the folder back.
    cxfs::removeAll(m_folder.root() / cxfs::RelativePath(".cxsync"));
    EXPECT_CX_THROW(transform(taskFor(node)), CxCoreException, CxCoreException::NoCxsyncDirExist,
                    "No '.cxsync' directory exist.");
    EXPECT_FALSE(
        std::filesystem::exists((m_folder.root() / cxfs::RelativePath(".cxsync")).native()));
    EXPECT_TRUE(info("a").isOffloaded());
}

TEST_P(FileTransformationTest, OnloadNeedsUrlAndKeyBeforeAnyChange) {
    struct Missing {
        // Chooses the part to remove: true drops the url, false the file key.
        bool url;
        CxCoreException::ErrorCodes code;
        std::string text;
    };
    const std::vector<Missing> cases = {
        {true, CxCoreException::DownloadUrlIsMissing, "' does not provide download url"},
        {false, CxCoreException::FileKeyIsMissing, "' does not provide file keys"},
    };
    for (const auto& c : cases) {
        // The failed first case leaves its placeholder behind, so the second uses another name.
        auto node = remoteFile(c.url ? "a" : "b", "abc");
        placeholder(node, PinState::Pinned);
        if (c.url) {
            node.url.reset();
        } else {
            node.fileKey.reset();
        }
        const auto task = taskFor(node);
        EXPECT_CX_THROW(transform(task), CxCoreException, c.code,
                        "Task '" + task->toString() + c.text);
    }
    // The checks must come before the first side effect, so neither a transaction folder nor a
    // download may exist.
    EXPECT_FALSE(std::filesystem::exists((m_folder.root() / kTxnPath).native()));
    EXPECT_EQ(downloads(), 0u);
}

// What an earlier, interrupted onload left in the transaction folder: a stale encrypted download
// always goes; a transaction file is reused only when its SHA-1 is the node's.
TEST_P(FileTransformationTest, LeftoversOfAnEarlierOnload) {
    // What lies in the folder before the onload, and how many new downloads the onload may then
    // make.
    struct Leftover {
        std::optional<std::string> download;
        std::string transactionFile;
        std::size_t downloads;
    };
    // In the first case the decrypted file is already right, so it is swapped in with 0 downloads
    // and the stale download is merely removed. In the other two its digest is wrong, which costs
    // 1 download whether or not an encrypted leftover lies beside it.
    const std::vector<Leftover> cases = {
        {"stale download", "the real content", 0},
        {std::nullopt, "half of an old version", 1},
        {"stale download", "half of an old version", 1},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto name = "f" + std::to_string(i);
        const auto node = remoteFile(name, "the real content");
        placeholder(node, PinState::Pinned);
        cxfs::createDirectories(m_folder.root() / kTxnPath);
        if (cases[i].download) {
            cxtest::writeFile(txn(node, ".enc").native(), *cases[i].download);
        }
        cxtest::writeFile(txn(node).native(), cases[i].transactionFile);
        // The count runs on across the cases, so the expected number is compared with the
        // difference.
        const auto before = downloads();

        transform(taskFor(node));

        EXPECT_EQ(content(name), "the real content") << i;
        EXPECT_EQ(downloads() - before, cases[i].downloads) << i;
        EXPECT_TRUE(namesIn(m_folder.root() / kTxnPath).empty()) << i;
    }
}

TEST_P(FileTransformationTest, ACorruptedDownloadFailsInTheDecryption) {
    auto node = remoteFile("a", "the real content");
    placeholder(node, PinState::Pinned);
    // Flipping one bit makes the tag wrong whatever its value was. The download itself succeeds,
    // and AES-GCM then rejects the content when it checks the tag.
    node.fileKey->tag[0] ^= 1;
    EXPECT_THROW(transform(taskFor(node)), cxcrypto::CryptoException);
    EXPECT_TRUE(info("a").isOffloaded());
    EXPECT_EQ(content("a"), "");
    // Neither the encrypted download nor partly decrypted output may remain after the failure.
    EXPECT_TRUE(namesIn(m_folder.root() / kTxnPath).empty());
}

// Content that is not the node's is never swapped in, and nothing of it stays behind to be
// found (and downloaded again) at every later sync.
TEST_P(FileTransformationTest, DecryptedContentWithAnotherChecksumFailsAndLeavesNothing) {
    auto node = remoteFile("a", "the real content");
    placeholder(node, PinState::Pinned);
    // Object, key and tag still fit together, so decryption succeeds and it is the digest
    // comparison that must stop the swap.
    node.checksum = cxcrypto::sha1::calculateSha1(std::as_bytes(std::span("other", 5)));
    const auto task = taskFor(node);
    const auto actual =
        cxcrypto::sha1::calculateSha1(std::as_bytes(std::span("the real content", 16)));
    EXPECT_CX_THROW(transform(task), CxSyncException,
                    cxsync::SyncErrorType::cxSyncTxnFileUnexpectedChecksum,
                    "Txn file of task '" + task->toString() + "' has unexpected checksum '" +
                        actual.toHexString() + "'");
    EXPECT_TRUE(namesIn(m_folder.root() / kTxnPath).empty());
    EXPECT_TRUE(info("a").isOffloaded());
}

TEST_P(FileTransformationTest, RightChecksumWithAnotherSizeFailsAndLeavesNothing) {
    const std::string plain = "the real content";
    auto node = remoteFile("a", plain);
    // The node claims 17 bytes for a content of 16. It is changed before the placeholder is made,
    // so placeholder and node agree, and the mismatch first shows in the decrypted file.
    node.size = cxsync::FileSize(plain.size() + 1);
    placeholder(node, PinState::Pinned);
    const auto task = taskFor(node);
    EXPECT_CX_THROW(transform(task), CxSyncException,
                    cxsync::SyncErrorType::cxSyncTxnFileUnexpectedChecksum,
                    "Txn file of task '" + task->toString() + "' has unexpected size '" +
                        std::to_string(plain.size()) + "'");
    EXPECT_TRUE(namesIn(m_folder.root() / kTxnPath).empty());
    EXPECT_TRUE(info("a").isOffloaded());
    EXPECT_EQ(content("a"), "");

    // A transaction file of the right digest but another size is not reused either.
    const auto before = downloads();
    EXPECT_THROW(transform(taskFor(node)), CxSyncException);
    EXPECT_EQ(downloads() - before, 1u);
}

TEST_P(FileTransformationTest, APlaceholderReplacedSinceTheRecordIsNotSwapped) {
    const auto node = remoteFile("a", "the real content");
    const auto file = placeholder(node, PinState::Pinned);
    auto record = recordOf(node, file);
    // The placeholder itself is untouched; the record is moved to another inode, which looks the
    // same as a file replaced after the last sync.
    record.inode = cxsync::LocalFileId(file.localId.get() + 1000);
    m_journal->set_file_record(record);
    EXPECT_CX_THROW(transform(taskFor(node)), CxSyncException,
                    cxsync::SyncErrorType::cxSyncOnloadNotInSync,
                    onloadFailure("a", "unexpected condition"));
    EXPECT_TRUE(info("a").isOffloaded());
    // The content was verified before the swap was refused, so it is kept, unlike after a checksum
    // failure. A later onload can use it without a download, as LeftoversOfAnEarlierOnload shows.
    EXPECT_TRUE(std::filesystem::exists(txn(node).native()));
    EXPECT_EQ(m_journal->get_file_record(node.id)->inode, record.inode);
}

// A program that writes into the placeholder while the content is on its way owns those bytes:
// the swap must not replace them.
TEST_P(FileTransformationTest, BytesWrittenIntoThePlaceholderDuringAnOnloadAreKept) {
    const auto node = remoteFile("a", std::string(300000, 'r'));
    const auto file = placeholder(node, PinState::Pinned);
    const auto task = taskFor(node);
    // Atomic because the progress callback may run on another thread than the test.
    std::atomic<bool> written = false;
    task->progress->attach([&](double) {
        // The flag is set before the write, so later callbacks add nothing and the text appears
        // once.
        if (!written) {
            written = true;
            std::ofstream(path("a").native(), std::ios::binary | std::ios::app)
                << "typed by a user";
        }
    });

    EXPECT_CX_THROW(transform(task), CxSyncException, cxsync::SyncErrorType::cxSyncOnloadNotInSync,
                    onloadFailure("a", "placeholder is not empty"));

    // Guards against an empty pass: without a callback before the swap the test would have written
    // nothing.
    ASSERT_TRUE(written);
    EXPECT_EQ(content("a"), "typed by a user");
    EXPECT_EQ(info("a").localId, file.localId);
    // With the swap refused, the record must go on naming the placeholder that is still in place.
    EXPECT_EQ(m_journal->get_file_record(node.id)->inode, file.localId);
    EXPECT_TRUE(std::filesystem::exists(txn(node).native()));
}

// A program that writes while the content is swapped in, after the last check of the
// placeholder: its bytes are kept as a conflict copy beside the file, a plain local file for the
// next sync to upload, and the file gets the node's content.
struct SwapWriter {
    const char* name;
    // Receives the placeholder's path and a descriptor opened on it before the onload began; a
    // writer uses whichever its case needs.
    std::function<void(const std::filesystem::path& file, int openedBefore)> write;
};

class OnloadSwapTest : public FileTransformationTest {
protected:
    // A failing ASSERT leaves the test early. The hook would then still refer to that test's dead
    // local variables and run in the next onload, so it is cleared here too.
    void TearDown() override { internal::onloadSwapHook = nullptr; }
};

TEST_P(OnloadSwapTest, BytesWrittenDuringTheSwapBecomeAConflictCopy) {
    const std::vector<SwapWriter> writers = {
        {"appends by name",
         [](const std::filesystem::path& file, int) {
             // Opens the name at the moment of the swap, so the bytes go to whatever file is there
             // then.
             std::ofstream(file, std::ios::binary | std::ios::app) << "typed during the swap";
         }},
        {"writes through a handle opened earlier",
         [](const std::filesystem::path&, int fd) {
             // A descriptor follows the file and not the name, so these bytes reach the
             // placeholder even once another file has taken its place.
             const std::string text = "typed during the swap";
             ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
         }},
        {"replaces the placeholder",
         [](const std::filesystem::path& file, int) {
             // The rename puts a different file under the name. The user's bytes are then in that
             // file and not in the placeholder, and it is that file's content which must be kept.
             const auto other = file.parent_path() / "other";
             std::ofstream(other, std::ios::binary) << "typed during the swap";
             std::filesystem::rename(other, file);
         }},
    };
    for (std::size_t i = 0; i < writers.size(); ++i) {
        const auto name = "f" + std::to_string(i) + ".txt";
        // The marker goes before the extension: "f0.txt" gives "f0_conflict.txt".
        const auto conflict = "f" + std::to_string(i) + "_conflict.txt";
        const auto node = remoteFile(name, "the real content");
        placeholder(node, PinState::Pinned);
        // Opened after the placeholder exists and before the transform, so the descriptor refers
        // to the placeholder itself. Without O_CREAT a missing placeholder fails here.
        const int fd = ::open(path(name).native().c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        // The lambda holds references to the loop's locals, so it must be cleared before this
        // round ends.
        internal::onloadSwapHook = [&](const cxfs::AbsolutePath& file) {
            writers[i].write(file.native(), fd);
        };
        const auto task = taskFor(node);

        transform(task);
        internal::onloadSwapHook = nullptr;
        ::close(fd);

        EXPECT_EQ(content(name), "the real content") << writers[i].name;
        EXPECT_EQ(content(conflict), "typed during the swap") << writers[i].name;
        const auto copy = info(conflict);
        EXPECT_FALSE(copy.isOffloaded()) << writers[i].name;
        // A copy with the node's identity would pass for the synced file, leaving two files that
        // claim the same node.
        EXPECT_FALSE(copy.vexoId) << writers[i].name;
        const auto record = m_journal->get_file_record(node.id);
        ASSERT_TRUE(record);
        // The record must follow the swapped-in file and not the conflict copy.
        EXPECT_EQ(record->inode, info(name).localId) << writers[i].name;
        EXPECT_EQ(task->progress->proportionDone(), 1.0);
        EXPECT_TRUE(namesIn(m_folder.root() / kTxnPath).empty()) << writers[i].name;
    }
}

// GoogleTest instantiates parameterized tests by suite name, so the derived suite needs its own
// line. It runs the tests declared for it and does not repeat those of its base.
INSTANTIATE_TEST_SUITE_P(Volumes, OnloadSwapTest, testing::Values(Volume::Ext4, Volume::Mounted),
                         cxsync::test::volumeName);

INSTANTIATE_TEST_SUITE_P(Volumes, FileTransformationTest,
                         testing::Values(Volume::Ext4, Volume::Mounted), cxsync::test::volumeName);

}  // namespace
}  // namespace cxcore::sync::test
