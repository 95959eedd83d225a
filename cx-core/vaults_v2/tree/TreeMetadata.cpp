/*
 * Holds one in-memory sync tree with its icons reference, vault items and etag, and turns it back
 * into a tree document. toVaultsTree hands out a copy of the nodes, while the size and write
 * methods read them in place through readNodes. Those two belong together: measure first, then
 * write, with neither the tree nor the icons reference changed in between. The tree pointer must
 * not be null, as these methods dereference it.
 */
#include "tree/TreeMetadata.h"

#include "cxlog/Log.h"

namespace cxcore {

namespace {

// Used by all three outputs, so the measured size and the written text agree. fromVaults takes
// only the nodes and icons, so a tree is written with this version whatever it was read with.
const cxutil::Version kDocumentVersion{2, 0, 0};

cxsync::TreeMetadata::NodeMap rootOnly() {
    const cxfs::RelativePath root;
    cxsync::TreeMetadata::NodeMap nodes;
    nodes.emplace(root, cxsync::TreeMetadataNode::createDirectory(
                            root, cxuuid::NodeID(cxuuid::makeUuidV4()), 0, false));
    return nodes;
}

}  // namespace

TreeMetadata::TreeMetadata() : m_syncTree(cxsync::TreeMetadata::create(rootOnly())) {}

TreeMetadata::TreeMetadata(std::shared_ptr<cxsync::TreeMetadata> syncTree,
                           std::optional<cxsync::IconsReference> icons,
                           vaults_v2::VaultsItem lockerItem, vaults_v2::VaultsItem treeItem)
    : m_icons(std::move(icons)),
      m_syncTree(std::move(syncTree)),
      m_lockerItem(std::move(lockerItem)),
      m_treeItem(std::move(treeItem)) {}

TreeMetadata TreeMetadata::fromVaults(vaults_v2::VaultsTree tree, vaults_v2::VaultsItem lockerItem,
                                      vaults_v2::VaultsItem treeItem) {
    return TreeMetadata(cxsync::TreeMetadata::create(std::move(tree.tree)), std::move(tree.icons),
                        std::move(lockerItem), std::move(treeItem));
}

vaults_v2::VaultsTree TreeMetadata::toVaultsTree() const {
    return vaults_v2::VaultsTree{m_syncTree->getNativeTree(), m_icons, kDocumentVersion};
}

std::size_t TreeMetadata::vaultsTreeDocumentSize() const {
    std::size_t size = 0;
    m_syncTree->readNodes([&](const cxsync::TreeMetadata::NodeMap& nodes) {
        size = vaults_v2::treeDocumentSize(nodes, m_icons, kDocumentVersion);
    });
    return size;
}

void TreeMetadata::writeVaultsTreeDocument(std::span<std::byte> out) const {
    m_syncTree->readNodes([&](const cxsync::TreeMetadata::NodeMap& nodes) {
        vaults_v2::writeTreeDocumentInto(nodes, m_icons, kDocumentVersion, out);
    });
}

void TreeMetadata::setIconsRef(cxsync::IconsReference icons) {
    m_icons = std::move(icons);
}

void TreeMetadata::setIconsRef(std::string reference, const std::array<std::uint8_t, 32>& key,
                               const std::array<std::uint8_t, 16>& iv,
                               const std::array<std::uint8_t, 16>& tag) {
    m_icons = cxsync::IconsReference(std::move(reference), key, iv, tag);
}

void TreeMetadata::updateETag(std::string etag) {
    // Logged before the move below, which leaves etag with an unspecified value.
    cxlog::log(cxlog::Level::info, "treemetadata", "Etag: '{}'", etag);
    m_etag = ETag(std::move(etag));
}

bool operator==(const TreeMetadata& a, const TreeMetadata& b) {
    // The trees are compared by pointer: a fresh copy equals its source, but two objects built
    // from the same document do not.
    return a.m_icons == b.m_icons && a.m_syncTree == b.m_syncTree;
}

}  // namespace cxcore
