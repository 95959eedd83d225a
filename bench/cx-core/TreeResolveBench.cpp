// Opening a locker's sync context against a fresh local emulator, for trees of many files
// (folders of 100 files, as the locker sync bench lays them out): the vaults resolve alone
// (listing, decryption, reading the tree) and the whole context over a plain folder (the
// resolve, the journal and the icon cache). Prints the best of a few rounds of each, which is
// what a no-change sync pays before it starts.
// Usage: cxcore_tree_resolve_bench [files,files,...] [rounds] (default 10000,20000 5).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "context/LockerData.h"
#include "support/SyncUser.h"

namespace {

namespace fs = std::filesystem;

cxcore::vaults_v2::VaultsTree treeOf(std::size_t files) {
    auto tree = synctest::rootOnlyTree();
    for (std::size_t i = 0; i < files; ++i) {
        const auto folder = "d" + std::to_string(i / 100);
        if (i % 100 == 0) {
            tree.tree.emplace(cxfs::RelativePath(folder),
                              cxsync::TreeMetadataNode::createDirectory(
                                  cxfs::RelativePath(folder), cxuuid::NodeID(cxuuid::makeUuidV4()),
                                  1700000000, false));
        }
        const auto path = folder + "/f" + std::to_string(i);
        auto node =
            synctest::fileNode(path, cxuuid::CloudFileID(cxuuid::makeUuidV4()), 1700000001, path);
        tree.tree.emplace(node.path, std::move(node));
    }
    return tree;
}

void runOne(std::size_t files, int rounds, const fs::path& scratch) {
    synctest::SyncUser user;
    const auto tree = treeOf(files);
    const auto locker = user.createLocker(tree);
    std::size_t nodes = 0;
    cxbench::resetPeakRss();
    const double resolve = cxbench::bestSeconds(rounds, [&] {
        nodes = user.vaults->resolveVaultsV2LockerTreeAndData(user.account, locker)
                    .first.getSyncTree()
                    ->getNativeTree()
                    .size();
    });
    const long resolvePeak = cxbench::peakRssMiB();
    const auto folder = scratch / std::to_string(files);
    fs::create_directories(folder);
    const cxfs::AbsolutePath root(folder.string());
    const double context = cxbench::bestSeconds(rounds, [&] {
        cxcore::sync::LockerData data(locker, root, user.account, user.vaults, user.cloud);
    });
    std::printf("%zu files (%zu nodes): resolve %.3f s (peak %ld MiB), context %.3f s\n", files,
                nodes, resolve, resolvePeak, context);
    std::fflush(stdout);
    fs::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) try {
    const auto sizes = cxbench::counts(argc > 1 ? argv[1] : "10000,20000");
    const int rounds = argc > 2 ? std::max(1, std::stoi(argv[2])) : 5;
    const fs::path scratch = fs::path(CX_BENCH_SCRATCH) / "tree-resolve";
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const cxbench::ScopedEmulator emulator(CX_SERVICES_DIR, scratch / "emulator");
    ::setenv("COFFERIX_EMULATOR_INFO", emulator.infoFile().c_str(), 1);
    for (const auto files : sizes) {
        runOne(files, rounds, scratch / "lockers");
    }
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "benchmark failed: %s\n", e.what());
    return 1;
}
