#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cxutil/StrongType.h"
#include "sync/IconsReference.h"
#include "sync/tree_metadata/TreeMetadata.h"
#include "vaults/VaultsItem.h"
#include "vaults/VaultsTree.h"

namespace cxcore {

struct TypeETag;
using ETag = cxutil::StrongType<std::string, TypeETag>;

// What the core holds of one locker's tree in the vaults service: the locker item, the tree
// item, the in-memory tree built from the tree item's value, the icons reference and the tree
// item's etag. Copies share one in-memory tree. No lock of its own: the tree locks itself, and
// the holder serialises setIconsRef with readers.
class TreeMetadata {
public:
    // A tree of the root directory alone (fresh id, time 0), no icons, empty items and etag.
    TreeMetadata();
    TreeMetadata(std::shared_ptr<cxsync::TreeMetadata> syncTree,
                 std::optional<cxsync::IconsReference> icons, vaults_v2::VaultsItem lockerItem,
                 vaults_v2::VaultsItem treeItem);

    // The etag stays empty: whoever fetched the tree item sets it. The nodes move into the
    // in-memory tree: pass a tree the caller no longer needs by std::move.
    static TreeMetadata fromVaults(vaults_v2::VaultsTree tree, vaults_v2::VaultsItem lockerItem,
                                   vaults_v2::VaultsItem treeItem);
    // A copy of the nodes, the icons reference and version 2.0.0.
    vaults_v2::VaultsTree toVaultsTree() const;
    // The compact text of toVaultsTree's document, written from the in-memory tree itself (no
    // copy of its nodes) into a place of exactly its size; raises as writing the document does.
    // The tree must not change between the two calls.
    std::size_t vaultsTreeDocumentSize() const;
    void writeVaultsTreeDocument(std::span<std::byte> out) const;

    std::shared_ptr<cxsync::TreeMetadata> getSyncTree() const { return m_syncTree; }
    const vaults_v2::VaultsItem& treeItem() const { return m_treeItem; }
    const vaults_v2::VaultsItem& lockerItem() const { return m_lockerItem; }
    const std::optional<cxsync::IconsReference>& getIconsReference() const { return m_icons; }
    void setIconsRef(cxsync::IconsReference icons);
    void setIconsRef(std::string reference, const std::array<std::uint8_t, 32>& key,
                     const std::array<std::uint8_t, 16>& iv,
                     const std::array<std::uint8_t, 16>& tag);
    void updateETag(std::string etag);
    const ETag& getEtag() const { return m_etag; }

    // Equal icons references and the very same in-memory tree; items and etag take no part.
    friend bool operator==(const TreeMetadata& a, const TreeMetadata& b);

private:
    std::optional<cxsync::IconsReference> m_icons;
    std::shared_ptr<cxsync::TreeMetadata> m_syncTree;
    vaults_v2::VaultsItem m_lockerItem;
    vaults_v2::VaultsItem m_treeItem;
    ETag m_etag;
};

}  // namespace cxcore
