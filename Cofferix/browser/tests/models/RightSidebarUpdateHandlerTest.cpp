/*
 * Checks which update the sidebar handler sends for a given selection, current folder and locker.
 * The fixture's send method runs a fresh handler once and records what its callback receives, with
 * the file models reduced to URLs. A table of cases, built on the folders of one mounted locker,
 * goes through that method, and the single record that comes back is compared field by field.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "browser/files/FileUtilities.h"
#include "browser/models/RightSidebarUpdateHandler.h"
#include "browser/testing/MountedLockers.h"
#include "lockers/runtime/Locker.h"

namespace cofferix {
namespace {

namespace fs = std::filesystem;

// One call of the handler's callback. It keeps URLs instead of the models, because the handler can
// make models of its own, whose pointers a case could not name in advance.
struct SidebarUpdate {
    std::vector<QUrl> urls;
    RightSidebarItemType type;
    std::shared_ptr<Locker> locker;
    std::optional<int> count;
    // State of the first model alone; nullopt when the update carried no models.
    std::optional<FileViewModel::State> firstState;
};

class RightSidebarUpdateHandlerTest : public browsertest::MountedLockers {
protected:
    // The updates one call sent.
    std::vector<SidebarUpdate> send(const std::vector<fs::path>& selected,
                                    const std::optional<fs::path>& currentDir, bool withLocker) {
        std::vector<SidebarUpdate> sent;
        // A new handler for each call, so nothing carries over from one case to the next. The
        // callback writes to the vector above by reference, and the vector is returned right after
        // the call, so an update counts only if it is sent before updateRightSidebar returns.
        RightSidebarUpdateHandler handler;
        handler.updateSender.onRightSideUpdate =
            [&](std::vector<FileViewModelPtr> files, RightSidebarItemType type,
                std::shared_ptr<Locker> locker, std::optional<int> count) {
                // Filled by position, so it depends on the order of the fields in SidebarUpdate.
                // The URLs and the state are completed below.
                SidebarUpdate update{{}, type, std::move(locker), count, std::nullopt};
                for (const auto& file : files) {
                    update.urls.push_back(file->url());
                }
                if (!files.empty()) {
                    update.firstState = files.front()->state();
                }
                sent.push_back(std::move(update));
            };
        std::vector<FileViewModelPtr> models;
        for (const auto& path : selected) {
            models.push_back(FileViewModel::make(fileUrl(path)));
        }
        // The 3 goes in with every call and is expected back only with the locker type; the other
        // types expect nullopt.
        handler.updateRightSidebar(models,
                                   currentDir ? std::optional(fileUrl(*currentDir)) : std::nullopt,
                                   withLocker ? mounted.front() : nullptr, 3);
        return sent;
    }
};

TEST_F(RightSidebarUpdateHandlerTest, ChoosesWhatTheSidebarShows) {
    // Has to come first, since mountPoint(0) and mounted.front() need a mounted locker. A fatal
    // failure inside a helper does not end the test by itself; the wrapper does that.
    ASSERT_NO_FATAL_FAILURE(mountLockers(1));
    const fs::path root = mountPoint(0);
    fs::create_directory(root / "Sub");
    std::ofstream(root / "a.txt") << "a";
    std::ofstream(root / "b.txt") << "b";
    // The root through a link outside the locker: another path text for the same folder.
    const fs::path link = plainFolder("links") / "root";
    fs::create_directory_symlink(root, link);
    const QUrl rootUrl = fileUrl(root);

    struct Case {
        const char* name;
        std::vector<fs::path> selected;
        std::optional<fs::path> currentDir;
        bool withLocker;
        RightSidebarItemType type;
        std::vector<QUrl> urls;
        bool sendsLocker;
        std::optional<int> count;
    };
    // A selection decides first: with anything selected no locker is sent, even at the root.
    // "gone" is never created and is still sent as an item. With nothing selected, the locker is
    // shown at its root or when there is no current folder, and a subfolder shows itself. The link
    // expects the folder type although it leads to the root, because its path differs from the
    // mount point's.
    const std::vector<Case> cases = {
        {"one folder",
         {root / "Sub"},
         root,
         true,
         RightSidebarItemType::folder,
         {fileUrl(root / "Sub")},
         false,
         std::nullopt},
        {"one file",
         {root / "a.txt"},
         root,
         true,
         RightSidebarItemType::items,
         {fileUrl(root / "a.txt")},
         false,
         std::nullopt},
        {"a type that does not read",
         {root / "gone"},
         root,
         true,
         RightSidebarItemType::items,
         {fileUrl(root / "gone")},
         false,
         std::nullopt},
        {"two",
         {root / "a.txt", root / "Sub"},
         root,
         true,
         RightSidebarItemType::items,
         {fileUrl(root / "a.txt"), fileUrl(root / "Sub")},
         false,
         std::nullopt},
        {"nothing at the root", {}, root, true, RightSidebarItemType::locker, {rootUrl}, true, 3},
        {"nothing without a folder",
         {},
         std::nullopt,
         true,
         RightSidebarItemType::locker,
         {rootUrl},
         true,
         3},
        {"nothing in a subfolder",
         {},
         root / "Sub",
         true,
         RightSidebarItemType::folder,
         {fileUrl(root / "Sub")},
         false,
         std::nullopt},
        {"nothing in a folder without a locker",
         {},
         root,
         false,
         RightSidebarItemType::folder,
         {rootUrl},
         false,
         std::nullopt},
        {"nothing and neither",
         {},
         std::nullopt,
         false,
         RightSidebarItemType::empty,
         {},
         false,
         std::nullopt},
        {"the root through a link",
         {},
         link,
         true,
         RightSidebarItemType::folder,
         {fileUrl(link)},
         false,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sent = send(c.selected, c.currentDir, c.withLocker);
        // Fatal, because the lines below read sent[0]. It also catches a handler that sends twice
        // for one call.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].type, c.type);
        EXPECT_EQ(sent[0].urls, c.urls);
        // Compares pointers: the very locker that was passed in, or null.
        EXPECT_EQ(sent[0].locker, c.sendsLocker ? mounted.front() : nullptr);
        EXPECT_EQ(sent[0].count, c.count);
        // With a selection the models come from send() itself, so their state says nothing about
        // the handler. Without URLs there is no first model to look at.
        if (c.selected.empty() && !c.urls.empty()) {
            // The models made here are on the disk.
            EXPECT_EQ(sent[0].firstState,
                      FileViewModel::State(FileViewModel::State::Case::onloaded));
        }
    }
}

}  // namespace
}  // namespace cofferix
