/*
 * Checks the raw values of the locker activities, the model that publishes a locker's activity and
 * progress, and the migration record with its unit counter. A subject hands its current value to a
 * new subscriber at once. The tests therefore either clear what the subscriptions delivered or
 * expect it as the first entry.
 */
#include <gtest/gtest.h>

#include <vector>

#include "api/testing/RecordingDoubles.h"
#include "cloudsync/state/LockerActivityModel.h"
#include "rx/Disposable.h"

namespace {

using namespace cofferix;

TEST(LockerActivity, RawValuesListTheThreeCasesAndNothingElse) {
    ASSERT_EQ(kAllLockerActivities.size(), 3u);
    for (int raw = 0; raw < 3; ++raw) {
        ASSERT_TRUE(lockerActivityFromRawValue(raw)) << raw;
        EXPECT_EQ(int(*lockerActivityFromRawValue(raw)), raw);
        EXPECT_EQ(int(kAllLockerActivities[std::size_t(raw)]), raw);
    }
    // 3 is the first value past the range and -1 the last before it; both give an empty optional,
    // not an activity outside the enum.
    for (int raw : {3, -1, 100}) {
        EXPECT_FALSE(lockerActivityFromRawValue(raw)) << raw;
    }
}

TEST(LockerActivityModel, UpdatePublishesBothValuesEvenUnchangedAndLogsThem) {
    apitest::LogCapture log;
    LockerActivityModel model(QStringLiteral("9B1DEB4D-3B7D-4BAD-9BDD-2B0D7B3DCB6D"),
                              QStringLiteral("/home/u/Lockers/Work.locker"), ConfigVersion::v1,
                              &log.logger());
    // The id went in with capital letters and comes back in lower case, while the path is kept
    // letter for letter.
    EXPECT_EQ(model.lockerId(), QStringLiteral("9b1deb4d-3b7d-4bad-9bdd-2b0d7b3dcb6d"));
    EXPECT_EQ(model.path(), QStringLiteral("/home/u/Lockers/Work.locker"));
    EXPECT_EQ(model.configVersion(), ConfigVersion::v1);

    std::vector<std::string> seen;
    auto activities = model.activitySubject().asObservable().subscribe([&](LockerActivity a) {
        seen.push_back("activity " + std::string(lockerActivityName(a)));
    });
    auto progresses = model.progressSubject().asObservable().subscribe(
        [&](int p) { seen.push_back("progress " + std::to_string(p)); });
    // Drops the starting values delivered on subscribing, so that the list below holds only what
    // the updates publish.
    seen.clear();

    // No activity means keep the present one: idle here, migrating in the third update. The
    // activity is published before the progress.
    model.update(std::nullopt, 40);
    EXPECT_EQ(seen, (std::vector<std::string>{"activity idle", "progress 40"}));
    model.update(LockerActivity::migrating, 40);
    model.update(std::nullopt, 40);
    EXPECT_EQ(seen, (std::vector<std::string>{"activity idle", "progress 40", "activity migrating",
                                              "progress 40", "activity migrating", "progress 40"}));
    EXPECT_EQ(model.activity(), LockerActivity::migrating);
    EXPECT_EQ(model.progress(), 40);
    EXPECT_EQ(log.count("Updated activity for [9b1deb4d-3b7d-4bad-9bdd-2b0d7b3dcb6d]: idle, 40"),
              1u);
    // The second and third update both end at migrating, 40, and the unchanged one is logged
    // again.
    EXPECT_EQ(
        log.count("Updated activity for [9b1deb4d-3b7d-4bad-9bdd-2b0d7b3dcb6d]: migrating, 40"),
        2u);
    activities.dispose();
    progresses.dispose();
}

TEST(LockerActivityModel, TheMigrationRecordIsMadeOnceIdleAtNothingDone) {
    LockerActivityModel model(QStringLiteral("ABC"), QString(), ConfigVersion::v2, nullptr);
    LockerMigrationInfo& first = model.migration();
    // Compares addresses, so a second call must return the same record and not an equal new one.
    EXPECT_EQ(&model.migration(), &first);
    EXPECT_EQ(first.lockerId(), QStringLiteral("abc"));
    std::vector<LockersMigration::State> states;
    std::vector<int> percentages;
    auto s = first.state().asObservable().subscribe(
        [&](LockersMigration::State state) { states.push_back(state); });
    auto p = first.progress().percentage().asObservable().subscribe(
        [&](int percent) { percentages.push_back(percent); });
    EXPECT_EQ(states, std::vector<LockersMigration::State>{LockersMigration::State::idle});
    EXPECT_EQ(percentages, std::vector<int>{0});
    s.dispose();
    p.dispose();
}

TEST(LockerMigrationProgress, CompletedUnitsPushTheFractionAndTheTruncatedPercentage) {
    LockerMigrationProgress progress;
    EXPECT_EQ(progress.progress().totalUnitCount, 100);
    struct Row {
        std::int64_t units;
        double fraction;
        int percentage;
    };
    // The count is set, not added: 0 after 100 gives 0, and 25 of the 100 units then gives 0.25
    // and 25.
    for (const Row& row : {Row{100, 1.0, 100}, Row{0, 0.0, 0}, Row{25, 0.25, 25}}) {
        progress.setCompletedUnitCount(row.units);
        EXPECT_EQ(progress.progress().completedUnitCount, row.units);
        EXPECT_DOUBLE_EQ(progress.fraction().value(), row.fraction) << row.units;
        EXPECT_EQ(progress.percentage().value(), row.percentage) << row.units;
    }
}

}  // namespace
