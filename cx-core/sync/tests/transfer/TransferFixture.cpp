/*
 * Builds matching remote and local states of one file for transfer tests. remoteFile encrypts
 * content, stores it in the emulated cloud and returns the node describing it. That node then goes
 * to placeholder for an offloaded file or to syncedFile for one with its content present. Both
 * write to the locker folder first and then journal the result through recordOf, so disk and
 * journal agree.
 */
#include "transfer/TransferFixture.h"

#include <array>
#include <span>

#include "cxcrypto/AesGcm.h"
#include "cxcrypto/Symmetric.h"
#include "cxfs/FileOperations.h"
#include "support/TempDir.h"
#include "sync/offload/OffloadHelper.h"
#include "sync/util/filesystem_helper/FilesystemHelper.h"

namespace cxcore::sync::test {

// Opening the journal uses m_folder and m_cloud (through lockerId), so both must stay declared
// before m_journal.
TransferFixture::TransferFixture() : m_journal(m_folder.openJournal(lockerId())) {}

cxfs::FileInfo TransferFixture::info(const std::string& relative) const {
    return cxfs::FileInfo::fromPath(path(relative));
}

std::string TransferFixture::content(const std::string& relative) const {
    return cxtest::readFile(path(relative).native());
}

cxsync::TreeMetadataNode TransferFixture::remoteFile(const std::string& relative,
                                                     const std::string& plain,
                                                     std::int64_t modtime) const {
    cxsync::FileKey key;
    cxcrypto::rng::generateRandomBytes(std::as_writable_bytes(std::span(key.key)));
    cxcrypto::rng::generateRandomBytes(std::as_writable_bytes(std::span(key.iv)));
    const auto aesKey = cxcrypto::Aes256Key::fromBytes(std::as_bytes(std::span(key.key)));
    const auto sealed = cxcrypto::aesgcm::encrypt256(aesKey, std::as_bytes(std::span(key.iv)),
                                                     std::as_bytes(std::span(plain)));
    // The tag goes into the node's key, while the stored object gets only sealed.data.
    std::memcpy(key.tag.data(), sealed.tag.data(), key.tag.size());
    const auto object = m_cloud.seedObject(
        std::string_view(reinterpret_cast<const char*>(sealed.data.data()), sealed.data.size()));
    // The size is that of the plain text, not of the stored object.
    return cxsync::TreeMetadataNode::createFile(cxfs::RelativePath(relative),
                                                cxuuid::NodeID(cxuuid::makeUuidV4()),
                                                cxsync::FileSize(plain.size()), modtime,
                                                sealed.sha1, cxsync::RemoteUrl(object), key, false);
}

cxsync::journal::FileRecord TransferFixture::recordOf(const cxsync::TreeMetadataNode& node,
                                                      const cxfs::FileInfo& file) const {
    // Dereferences checksum and url unchecked, so the node must carry both, as those from
    // remoteFile do.
    return cxsync::journal::FileRecord::createFile(node.path, node.id, node.size, file.localId,
                                                   node.modtime, *node.checksum, *node.url);
}

cxfs::FileInfo TransferFixture::placeholder(const cxsync::TreeMetadataNode& node,
                                            cxfs::PinState pinState) {
    const auto file = cxsync::createOffloadFile(m_folder.root(), m_folder.root() / node.path,
                                                lockerId(), node, pinState);
    m_journal->set_file_record(recordOf(node, file));
    return file;
}

cxfs::FileInfo TransferFixture::syncedFile(const cxsync::TreeMetadataNode& node,
                                           const std::string& plain, cxfs::PinState pinState) {
    // Pass the text given to remoteFile: attributes and record take node.size, so a 5-byte node
    // written with 3 bytes would still be recorded as 5.
    m_folder.writeFile(node.path.utf8(), plain);
    const auto written = cxfs::FileInfo::fromPath(m_folder.root() / node.path);
    cxsync::updateVexoAttributes(written, cxfs::VexoID(lockerId(), node.id), pinState, node.size,
                                 node.modtime);
    // Read again so that the returned info is taken after the attributes were set.
    const auto file = cxfs::FileInfo::fromPath(m_folder.root() / node.path);
    m_journal->set_file_record(recordOf(node, file));
    return file;
}

std::size_t TransferFixture::downloads() const {
    // Counts requests, not objects: fetching one object twice adds two.
    return m_cloud.requests("/storage/objects/").size();
}

}  // namespace cxcore::sync::test
