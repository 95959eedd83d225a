// Reads and writes back the tree document of a locker of 100,000 nodes (1,000 folders of 99
// files) and prints nodes per second each way (reading also as the sync context reads it,
// straight from the text) against the aim of 100,000, and the peak memory.
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

#include "BenchSupport.h"
#include "cxcrypto/Hash.h"
#include "cxuuid/Uuid.h"
#include "vaults/VaultsTree.h"

namespace {

constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 99;
constexpr double kAimNodesPerSecond = 100000;

nlohmann::json makeDocument() {
    cxcore::vaults_v2::VaultsTree tree;
    auto add = [&](cxsync::TreeMetadataNode node) { tree.tree.emplace(node.path, node); };
    add(cxsync::TreeMetadataNode::createDirectory(cxfs::RelativePath(),
                                                  cxuuid::NodeID(cxuuid::makeUuidV4()), 0, false));
    cxsync::FileKey key;
    for (int d = 0; d < kFolders; ++d) {
        const std::string folder = "folder " + std::to_string(d);
        add(cxsync::TreeMetadataNode::createDirectory(
            cxfs::RelativePath(folder), cxuuid::NodeID(cxuuid::makeUuidV4()), 1700000000, false));
        for (int f = 0; f < kFilesPerFolder; ++f) {
            key.key[0] = static_cast<std::uint8_t>(f);
            add(cxsync::TreeMetadataNode::createFile(
                cxfs::RelativePath(folder + "/file " + std::to_string(f) + ".txt"),
                cxuuid::NodeID(cxuuid::makeUuidV4()), cxsync::FileSize(1234 + f), 1700000001,
                cxcrypto::Sha1Digest{}, cxuuid::CloudFileID(cxuuid::makeUuidV4()), key, false));
        }
    }
    nlohmann::json json;
    to_json(json, tree);
    return json;
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

int main() {
    const auto document = makeDocument();
    const auto nodes = static_cast<double>(document["tree"].size());
    const auto text = document.dump();

    // Each way includes the text: parsing it on reading, writing it on writing back.
    const auto readStart = std::chrono::steady_clock::now();
    cxcore::vaults_v2::VaultsTree tree;
    from_json(nlohmann::json::parse(text), tree);
    const auto readTime = seconds(std::chrono::steady_clock::now() - readStart);

    // As the sync context reads the decrypted tree item: straight from the text, node by node.
    const auto streamedStart = std::chrono::steady_clock::now();
    const auto streamed =
        cxcore::vaults_v2::readTreeDocument(std::as_bytes(std::span(text.data(), text.size())));
    const auto streamedTime = seconds(std::chrono::steady_clock::now() - streamedStart);

    const auto writeStart = std::chrono::steady_clock::now();
    nlohmann::json written;
    to_json(written, tree);
    const auto writtenText = written.dump();
    const auto writeTime = seconds(std::chrono::steady_clock::now() - writeStart);

    const double readRate = nodes / readTime;
    const double writeRate = nodes / writeTime;
    std::printf("vaults tree of %.0f nodes, %zu bytes of JSON%s\n", nodes, text.size(),
                writtenText == text ? "" : " (written text differs!)");
    std::printf("read:       %10.0f nodes/s  (%.2fx the aim of %.0f)\n", readRate,
                readRate / kAimNodesPerSecond, kAimNodesPerSecond);
    std::printf("read as the sync context reads it: %10.0f nodes/s  (%.2fx the aim of %.0f)%s\n",
                nodes / streamedTime, nodes / streamedTime / kAimNodesPerSecond, kAimNodesPerSecond,
                streamed.tree == tree.tree ? "" : " (a different tree!)");
    std::printf(
        "write back: %10.0f nodes/s  (%.2fx the aim of %.0f; includes the read-back check)\n",
        writeRate, writeRate / kAimNodesPerSecond, kAimNodesPerSecond);
    std::printf("peak memory: %ld MiB\n", cxbench::peakRssMiB());
    return writtenText == text && streamed.tree == tree.tree ? 0 : 1;
}
