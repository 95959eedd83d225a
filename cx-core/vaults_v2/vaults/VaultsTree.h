#pragma once

#include <cstddef>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <vector>

#include "cxfs/Path.h"
#include "cxutil/Version.h"
#include "sync/TreeMetadataNode.h"

// The plain value of a locker's tree item: every node of the locker's folder tree, the tree
// format version and the reference to the locker's encrypted icons object.
//
// Reading validates the whole tree and raises, rule by rule: CxCoreException 2038 (version),
// 2009 and 2010 (shapes), 2011 (node type), 2013 (two nodes at one path), then per node in path
// order 2015 (no parent), 2016 (a path climbing up), 2017 (a node below a file), 2019 (two nodes
// with one id), and 2018 (no root); the cxjson, cxcrypto and cxuuid errors of the members, and
// 2008 for a shape the JSON library itself refuses (a path that is no text).
// Writing reads its own output back and raises the same errors, or 2022 when the read-back
// tree differs (a path element beginning with ".", a map key that is not its node's path), so
// a tree that would not read back identically is never written.
namespace cxcore::vaults_v2 {

using NodeMap = std::map<cxfs::RelativePath, cxsync::TreeMetadataNode>;

struct VaultsTree {
    NodeMap tree;
    std::optional<cxsync::IconsReference> icons;
    cxutil::Version version{2, 0, 0};
};

NodeMap deserializeNodeTree(const nlohmann::json& json);
nlohmann::json serializeNodeTree(const NodeMap& tree);

void from_json(const nlohmann::json& json, VaultsTree& tree);
void to_json(nlohmann::json& json, const VaultsTree& tree);
// The document's text parsed and read as from_json reads the parsed document, with the same
// errors in the same order, but node by node: only one node's JSON is held at a time, where the
// parsed document of a large tree weighs several times its nodes. Text that is no JSON raises
// the JSON library's parse error.
VaultsTree readTreeDocument(std::span<const std::byte> text);

// The compact text of the document that to_json makes of these members (members in ascending
// key order, no white space), written node by node: the same self-check and errors, without a
// JSON tree of the whole document, which weighs several times the text of a large tree.
std::vector<std::byte> writeTreeDocument(const NodeMap& tree,
                                         const std::optional<cxsync::IconsReference>& icons,
                                         const cxutil::Version& version);
// The same in two steps, for a caller that keeps the text only in a buffer of its own: the size
// of that text (with the same self-check and errors), then the text written into `out`, which
// must be exactly that size (std::logic_error otherwise). The members must not change between.
std::size_t treeDocumentSize(const NodeMap& tree,
                             const std::optional<cxsync::IconsReference>& icons,
                             const cxutil::Version& version);
void writeTreeDocumentInto(const NodeMap& tree, const std::optional<cxsync::IconsReference>& icons,
                           const cxutil::Version& version, std::span<std::byte> out);

}  // namespace cxcore::vaults_v2

namespace cxsync {
void from_json(const nlohmann::json& json, TreeMetadataNode& node);
void to_json(nlohmann::json& json, const TreeMetadataNode& node);
void from_json(const nlohmann::json& json, IconsReference& icons);
void to_json(nlohmann::json& json, const IconsReference& icons);
}  // namespace cxsync
