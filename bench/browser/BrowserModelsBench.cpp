// The browser's models of one folder (DataSourceModelsPresenter::models) over a mounted cloud
// locker's folder of 10,000 files with 10,000 stored records, against a bare directory_iterator
// and lstat of the same folder, in the same run. Prints both times and their ratio (the aim:
// within 3x of the bare listing, under 1 s). Needs FUSE (root, or /dev/fuse with fusermount3);
// run by hand, not by the tests.
//
//   browser_models

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "browser/files/FileUtilities.h"
#include "browser/models/DataSourceModelsPresenter.h"
#include "browser/testing/MountedLockers.h"
#include "lockers/runtime/Locker.h"
#include "storage/user/RealmHelper.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 10000;

double seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class FolderModels : public browsertest::MountedLockers {};

TEST_F(FolderModels, PrintsTheTimes) {
    mountLockers(1, cofferix::LockerType::cloud);
    ASSERT_FALSE(HasFatalFailure());
    const fs::path folder = mountPoint(0) / "many";
    fs::create_directory(folder);
    std::vector<cofferix::FileItem> records;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        std::ofstream(folder / name) << i;
        cofferix::FileItem record;
        record.id = QString::number(i);
        record.name = QString::fromStdString("many/" + name);
        record.type = QStringLiteral("file");
        record.state = QStringLiteral("onloaded");
        records.push_back(record);
    }
    fileRecords(0)->save(records);

    cofferix::DataSourceModelsPresenter::Sources sources;
    sources.settings = settings;
    const cofferix::DataSourceModelsPresenter presenter(mounted.front(), sources);
    // Interleaved, bare first and last, so that neither side gets only a warm cache.
    const auto bare = [&] {
        const auto start = Clock::now();
        std::size_t entries = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            struct stat status {};
            entries += ::lstat(entry.path().c_str(), &status) == 0 ? 1 : 0;
        }
        EXPECT_EQ(entries, static_cast<std::size_t>(kFiles));
        return seconds(start);
    };
    const double bareFirst = bare();
    const auto start = Clock::now();
    const auto models = presenter.models(cofferix::fileUrl(folder), false, {});
    const double modelsTime = seconds(start);
    const double bareLast = bare();
    EXPECT_EQ(models.size(), static_cast<std::size_t>(kFiles));
    const double bareTime = (bareFirst + bareLast) / 2;
    std::printf("bare listing %.3f s, models %.3f s, ratio %.2f\n", bareTime, modelsTime,
                modelsTime / bareTime);
}

}  // namespace
