// The readers of a locker's tree item value: the tree, its nodes and the icons reference. A
// tree is read whole and valid or refused with a core error; a tree that was read and writes
// out reads back as the same tree.

#include "vaults/VaultsTree.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "Invariant.h"

namespace {

using cxcore::vaults_v2::VaultsTree;
using fuzzsupport::accepted;
using fuzzsupport::require;

void tree(const nlohmann::json& document) {
    VaultsTree read;
    if (!accepted([&] { from_json(document, read); })) {
        return;
    }
    require(read.tree.contains(cxfs::RelativePath()), "a read tree has its root");
    for (const auto& [path, node] : read.tree) {
        require(path == node.path, "a node lies under its own path");
        const auto text = path.unixString();
        require(!text.starts_with('/') && text != ".." && !text.starts_with("../") &&
                    text.find("/../") == std::string::npos && !text.ends_with("/.."),
                "a node lies below the locker's root");
    }
    nlohmann::json written;
    if (!accepted([&] { to_json(written, read); })) {
        return;  // refused to write what would not read back identically
    }
    VaultsTree again;
    require(accepted([&] { from_json(written, again); }), "a written tree reads back");
    require(again.tree == read.tree && again.icons == read.icons, "a tree reads back as written");
}

template <typename Record>
void record(const nlohmann::json& document) {
    fuzzsupport::readsBack<Record>(document, std::equal_to<>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto document = nlohmann::json::parse(data, data + size, nullptr, false);
    if (document.is_discarded()) {
        return 0;
    }
    tree(document);
    accepted([&] { (void)cxcore::vaults_v2::deserializeNodeTree(document); });
    record<cxsync::TreeMetadataNode>(document);
    record<cxsync::IconsReference>(document);
    if (document.is_object()) {
        if (const auto icons = document.find("icons"); icons != document.end()) {
            record<cxsync::IconsReference>(*icons);
        }
        if (const auto nodes = document.find("tree");
            nodes != document.end() && nodes->is_array()) {
            for (const auto& node : *nodes) {
                record<cxsync::TreeMetadataNode>(node);
            }
        }
    }
    return 0;
}
