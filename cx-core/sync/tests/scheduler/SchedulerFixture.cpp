/*
 * Sets up a locker with a real journal and the emulator's cloud, and wraps the persistence steps
 * and transfers so that tests can follow their order and make them fail. The constructor publishes
 * a tree with two folders; context() then records these in the journal and creates the two
 * recorders, so it must run before a recorder or remoteRemoval() is used. Both recorders write to
 * the fixture's one log before they call the real base method, which makes the log the order of
 * calls across both. The task builders first prepare the disk, journal or emulator state that
 * their task refers to.
 */
#include "scheduler/SchedulerFixture.h"

#include <filesystem>
#include <stdexcept>

#include "cxcrypto/Hash.h"
#include "sync/CxSyncException.h"
#include "sync/journal/Journal.h"
#include "sync/tasks/LocalTasks.h"
#include "sync/tasks/RemoteTasks.h"

namespace cxcore::sync::test {

namespace {

// Serves both the local and the remote variant, as it needs just a path() on whatever pointer is
// held; an alternative without one would not compile.
template <typename Variant>
std::string pathOf(const Variant& task) {
    return std::visit([](const auto& held) { return held->path().utf8(); }, task);
}

// Each call gives a new random id. Where tree, journal and task must agree on a folder, the node
// has to be kept and reused.
cxsync::TreeMetadataNode folderNode(const std::string& path) {
    return cxsync::TreeMetadataNode::createDirectory(
        cxfs::RelativePath(path), cxuuid::NodeID(cxuuid::makeUuidV4()), 100, false);
}

// The default inode serves records of folders that the fixture has not put on disk;
// remoteRemoval() passes the real one.
cxsync::journal::FileRecord folderRecord(const cxsync::TreeMetadataNode& node,
                                         std::uint64_t inode = 999999) {
    return cxsync::journal::FileRecord(node.path, node.id, cxsync::FileSize(0),
                                       cxsync::LocalFileId(inode), node.modtime,
                                       cxsync::NodeType::directory, std::nullopt, std::nullopt);
}

// Throws the core's own exception type, whose error code reaches the task's result; failForeignOn
// covers the other kind.
[[noreturn]] void fail(const std::string& step, const std::string& path) {
    throw cxsync::CxSyncException(cxsync::SyncErrorType::cxSyncUnexpectedParent,
                                  step + " refused for " + path);
}

}  // namespace

// Can turn a true into a false but not the reverse. The result is an argument, so the real step
// has already run when the rerun is asked for.
bool RecordingReconciler::rerunUnless(const std::string& path, bool result) {
    return result && !rerunOn.contains(path);
}

bool RecordingReconciler::persistToFilesystem(const cxfs::AbsolutePath& lockerPath,
                                              cxsync::RemoteTaskVariant task, bool readOnly,
                                              std::shared_ptr<cxsync::journal::Journal> journal) {
    const auto path = pathOf(task);
    m_log.push_back("fs:" + path);
    // Noted before the failure check, so a refused call leaves its flag here too.
    readOnlyFlags.push_back(readOnly);
    // Refuses before the base method is called, so neither disk nor journal has changed for this
    // path.
    if (failOn.contains(path)) {
        fail("fs", path);
    }
    return rerunUnless(path,
                  Reconciler::persistToFilesystem(lockerPath, task, readOnly, journal));
}

bool RecordingReconciler::persistToTreeMetaData(cxsync::LocalTaskVariant task,
                                                std::shared_ptr<LockerData> lockerData) {
    const auto path = pathOf(task);
    m_log.push_back("tree:" + path);
    if (failOn.contains(path)) {
        fail("tree", path);
    }
    return rerunUnless(path, Reconciler::persistToTreeMetaData(task, lockerData));
}

bool RecordingReconciler::handleMissingWritePermission(const cxfs::AbsolutePath& lockerPath,
                                                       cxsync::LocalTaskVariant task,
                                                       std::shared_ptr<LockerData> lockerData) {
    const auto path = pathOf(task);
    m_log.push_back("revert:" + path);
    if (failOn.contains(path)) {
        fail("revert", path);
    }
    // The real step can throw as well, as it does for a new file in a read-only locker; the call
    // is in the log by then.
    return rerunUnless(path,
                  Reconciler::handleMissingWritePermission(lockerPath, task, lockerData));
}

// Logs first, so a refused transfer still shows up. A path in both sets fails with the core's
// exception, since failOn is checked first.
void RecordingTransaction::record(const std::string& step, const std::string& path) {
    m_log.push_back(step + ":" + path);
    if (failOn.contains(path)) {
        fail(step, path);
    }
    if (failForeignOn.contains(path)) {
        throw std::runtime_error(step + " broke for " + path);
    }
}

void RecordingTransaction::pullFile(const cxfs::AbsolutePath& lockerPath,
                                    const std::shared_ptr<cxsync::UpdateRemoteTask>& task) {
    record("pull", task->path().utf8());
    // Reached only if record() did not throw. The qualified name calls the base version; without
    // it the method would call itself.
    FileTransaction::pullFile(lockerPath, task);
}

void RecordingTransaction::pushFile(const cxfs::AbsolutePath& lockerPath,
                                    const std::shared_ptr<cxsync::AddLocalTask>& task) {
    record("push", task->path().utf8());
    FileTransaction::pushFile(lockerPath, task);
}

void RecordingTransaction::pushFile(const cxfs::AbsolutePath& lockerPath,
                                    const std::shared_ptr<cxsync::ModifyLocalTask>& task) {
    // Same step name as for added files, so the log does not tell an added file from a modified
    // one.
    record("push", task->path().utf8());
    FileTransaction::pushFile(lockerPath, task);
}

// The nodes are kept as members because the tree and the later journal records need the same ids.
// The locker is created in the body, once the tree holds both.
SchedulerFixture::SchedulerFixture() : m_old(folderNode("old")), m_old2(folderNode("old2")) {
    auto tree = synctest::rootOnlyTree();
    tree.tree.emplace(m_old.path, m_old);
    tree.tree.emplace(m_old2.path, m_old2);
    m_locker = m_user.createLocker(tree);
}

// Each call replaces the context and both recorders, so failure sets and flags start empty and
// must be set afterwards. m_log is not cleared.
std::shared_ptr<LockerData> SchedulerFixture::context(ShareRole role) {
    m_context = std::make_shared<RoleContext>(role, m_locker, m_folder.root(), m_user);
    for (const auto& node : {m_old, m_old2}) {
        m_context->getJournal()->set_file_record(folderRecord(node));
    }
    m_reconciler = std::make_shared<RecordingReconciler>(m_log);
    m_transaction = std::make_shared<RecordingTransaction>(m_log, m_context, m_user.cloud);
    return m_context;
}

cxsync::RemoteTaskVariant SchedulerFixture::remoteFolder(const std::string& path) const {
    return cxsync::UpdateRemoteTask::create(m_locker, folderNode(path));
}

cxsync::RemoteTaskVariant SchedulerFixture::remoteFile(const std::string& path) const {
    // Uploads the content first, so that a pull finds the object to which the node's address
    // points; node and object are given the same text.
    const auto object = m_user.seedObject(m_locker, "remote content");
    return cxsync::UpdateRemoteTask::create(
        m_locker, synctest::fileNode(path, cxsync::RemoteUrl(object), 100, "remote content"));
}

cxsync::RemoteTaskVariant SchedulerFixture::remoteRemoval(const std::string& path) const {
    // The folder must exist before its record is made, because the record takes the local id that
    // the file system gave it.
    m_folder.makeDirectory(path);
    const auto node = folderNode(path);
    const auto record =
        folderRecord(node, cxfs::FileInfo::fromPath(m_folder / path).localId.get());
    m_context->getJournal()->set_file_record(record);
    return cxsync::RemoveRemoteTask::create(m_locker, record);
}

cxsync::LocalTaskVariant SchedulerFixture::localFolder(const std::string& path) const {
    m_folder.makeDirectory(path);
    return cxsync::AddLocalTask::create(m_locker, m_folder.root(),
                                        cxfs::FileInfo::fromPath(m_folder / path), std::nullopt,
                                        std::nullopt);
}

cxsync::LocalTaskVariant SchedulerFixture::localFile(const std::string& path,
                                                     const std::string& content) const {
    m_folder.writeFile(path, content);
    return cxsync::AddLocalTask::create(
        m_locker, m_folder.root(), cxfs::FileInfo::fromPath(m_folder / path),
        cxcrypto::sha1::calculateSha1(std::as_bytes(std::span(content.data(), content.size()))),
        std::nullopt);
}

cxsync::LocalTaskVariant SchedulerFixture::localRemoval(const std::string& path) const {
    // Whatever is not "old" gives the second folder, so another path would silently remove "old2".
    const auto& node = path == "old" ? m_old : m_old2;
    return cxsync::RemoveLocalTask::create(m_locker, folderRecord(node));
}

bool SchedulerFixture::exists(const std::string& path) const {
    return std::filesystem::exists((m_folder / path).native());
}

}  // namespace cxcore::sync::test
