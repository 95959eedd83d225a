/*
 * Checks the quota code from the percentage maths and the JSON record to the stored entries and
 * the calls to the observers. The plain tests build view models and records directly, while the
 * CloudStorageUpdates fixture joins a CloudStorage and its settings in a temporary folder to a
 * fake core. There signIn sets the user and answer the core's reply, and update then sends one
 * request and runs the main loop until its outcome is visible. Results are read back with stored,
 * from the settings, from the log or from the recording observers.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "api/ResponseDecoding.h"
#include "api/testing/RecordingDoubles.h"
#include "cloudsync/quota/CloudStorage.h"
#include "cloudsync/quota/QuotaViewModel.h"
#include "core/CXCoreClient.h"
#include "core/CXCoreQuotaService.h"
#include "core/testing/FakeCore.h"
#include "dispatch/testing/MainLoop.h"
#include "storage/settings/PersistentStorage.h"
#include "uikit/strings/Localization.h"

namespace {

using namespace cofferix;
using Level = QuotaUsageViewModel::Level;

// The bytes used out of 1000, with the text expected in the localized format and the level
// expected.
struct PercentageRow {
    std::int64_t used;
    QString argument;
    Level level;
};

TEST(CloudStorageQuota, UsageOfAThousandBytes) {
    loadCloudStorageStrings();
    const QString format = uikit::localizedString(QStringLiteral("left_sidebar_cloud_storage"));
    // With the bare key as the format, the rows below would compare two texts built from that key
    // and prove little.
    ASSERT_NE(format, QStringLiteral("left_sidebar_cloud_storage"));
    // 949 of 1000 is 94.9 percent, which rounds to 95 and so is high; 995 is 99.5 percent, above
    // 99, and keeps two decimals.
    const std::vector<PercentageRow> rows = {
        {0, "0.00%", Level::low},       {500, "50%", Level::low},     {850, "85%", Level::medium},
        {949, "95%", Level::high},      {995, "99.50%", Level::high}, {3, "0.30%", Level::low},
        {1000, "100.00%", Level::high},
    };
    for (const PercentageRow& row : rows) {
        const QuotaViewModel model(1000, row.used, true);
        EXPECT_EQ(model.cloudStorageText(), uikit::formatLocalized(format, {row.argument}))
            << row.used;
        EXPECT_EQ(model.quotaUsageViewModel().level, row.level) << row.used;
        // Computed once: the same record every time.
        EXPECT_EQ(&model.quotaUsageViewModel(), &model.quotaUsageViewModel());
    }
    // At the limits: more used than there is, no total, 64-bit extremes.
    const std::int64_t most = std::numeric_limits<std::int64_t>::max();
    // The share is not capped: 2000 of 1000 gives 200 percent.
    EXPECT_EQ(QuotaViewModel(1000, 2000, false).quotaUsageViewModel().level, Level::high);
    EXPECT_EQ(QuotaViewModel(0, 5, false).quotaUsageViewModel(), QuotaUsageViewModel(0));
    // The division is done in double before the multiplications, so equal extremes give exactly 1
    // and then 100, with no integer overflow.
    EXPECT_EQ(QuotaViewModel(most, most, false).quotaUsageViewModel().percentText(), "100.00");
    EXPECT_EQ(QuotaViewModel(most, -most, false).quotaUsageViewModel().level, Level::low);
}

TEST(CloudStorageQuota, UsageRoundsWholePercentagesOnlyBetweenOneAndNinetyNine) {
    struct Row {
        double percentage;
        double value;
        QString text;
        Level level;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 84.6 is medium only because it is rounded to 85 first, and 94.4 and 94.5 fall on either side
    // of the step to high. The values below 1 and above 99 show that nothing is rounded there.
    const std::vector<Row> rows = {
        {84.6, 85, "85", Level::medium}, {94.4, 94, "94", Level::medium},
        {94.5, 95, "95", Level::high},   {99.5, 99.5, "99.50", Level::high},
        {0.4, 0.4, "0.40", Level::low},  {99.6, 99.6, "99.60", Level::high},
        {1.5, 2, "2", Level::low},       {-3, -3, "-3.00", Level::low},
    };
    for (const Row& row : rows) {
        const QuotaUsageViewModel usage(row.percentage);
        EXPECT_EQ(usage.percentValue, row.value) << row.percentage;
        EXPECT_EQ(usage.percentText(), row.text) << row.percentage;
        EXPECT_EQ(usage.level, row.level) << row.percentage;
    }
    // NaN does not equal itself, so it cannot be a row of the table, and only its level is
    // checked.
    EXPECT_EQ(QuotaUsageViewModel(nan).level, Level::low);
}

TEST(CloudStorageQuota, TheGradientOfEachLevel) {
    // The parentheses around the expected value keep the commas inside its braces from splitting
    // the macro's arguments.
    EXPECT_EQ(QuotaGradientColor::forLevel(Level::low),
              (QuotaGradientColor{QColor(127, 122, 238), QColor(104, 100, 197)}));
    EXPECT_EQ(QuotaGradientColor::forLevel(Level::medium),
              (QuotaGradientColor{QColor(254, 206, 111), QColor(238, 191, 99)}));
    EXPECT_EQ(QuotaGradientColor::forLevel(Level::high),
              (QuotaGradientColor{QColor(253, 104, 123), QColor(219, 69, 88)}));
}

TEST(CloudStorageQuota, TheRecordsJson) {
    apitest::LogCapture log;
    const auto decoded = [&](const char* json) {
        return decode<Quota>(QByteArray(json), false, log.logger());
    };
    // A total of 0 comes back as none, and the next case shows that a negative used count is
    // accepted.
    EXPECT_EQ(decoded(R"({"total":0,"used":5})"), (Quota{std::nullopt, 5}));
    EXPECT_EQ(decoded(R"({"total":9223372036854775807,"used":-1})"),
              (Quota{std::numeric_limits<std::int64_t>::max(), -1}));
    // Each text breaks one rule: a field is missing, a number is given as text or as a fraction, a
    // value is one above the 64-bit maximum, or the text is not JSON.
    for (const char* failing :
         {R"({"total":10})", R"({"total":"10","used":5})", R"({"used":5})",
          R"({"total":1.5,"used":5})", R"({"total":10,"used":9223372036854775808})", "not json"}) {
        EXPECT_EQ(decoded(failing), std::nullopt) << failing;
    }
    // An absent total is left out, not written as 0. The bytes are compared, so the order of the
    // fields and the lack of spaces count too.
    EXPECT_EQ(encode(Quota{std::nullopt, 5}, log.logger()), QByteArray(R"({"used":5})"));
    EXPECT_EQ(encode(Quota{10, 5}, log.logger()), QByteArray(R"({"total":10,"used":5})"));
}

class RecordingObserver final : public CloudStorageObserver {
public:
    void cloudStorageUpdated(const Quota& quota) override { seen.push_back(quota); }
    std::vector<Quota> seen;
};

class CloudStorageUpdates : public ::testing::Test {
protected:
    CloudStorageUpdates() {
        storage->observerArray().push_back(first);
        storage->observerArray().push_back(second);
    }

    // Writes a user record straight into the settings, where CloudStorage looks up the current
    // user; a second call switches the user.
    void signIn(std::int64_t id) {
        const std::string user = R"({"id":)" + std::to_string(id) +
                                 R"(,"email":"u@example.com","salt":"AAAAAAAAAAAAAAAAAAAAAA==",)"
                                 R"("created_at":"2026-01-01T00:00:00+0000",)"
                                 R"("updated_at":"2026-01-01T00:00:00+0000","verified":true})";
        settings->set(defaultsKeys::currentUserData, QByteArray::fromStdString(user));
    }
    // Takes used before total, the reverse of Quota: answer(300, 1000) makes the core report 700,
    // 300 and 1000, and the observers see Quota{1000, 300}.
    void answer(std::int64_t used, std::int64_t total) {
        core->quotasAnswer = [=] { return CXUserQuotas(total - used, used, total, std::nullopt); };
    }
    // One update, until every observer has been told or the failure is logged.
    void update() {
        // Both counts are taken before the request, as observers and log keep what earlier updates
        // left and the wait must react to this one only.
        const std::size_t before = first->seen.size();
        const std::size_t failures = log.count("Failed to get quota from cxCoreQuotaService: ");
        storage->updateQuota();
        ASSERT_TRUE(dispatch::testing::runMainUntil([&] {
            // The second observer is told last, so once it has the quota the first has it too.
            return second->seen.size() > before ||
                   log.count("Failed to get quota from cxCoreQuotaService: ") > failures;
        }));
    }
    // None when there is no entry and also when the entry does not decode.
    std::optional<Quota> stored() const {
        const auto data = storage->storedCloudUsage();
        return data ? decode<Quota>(*data, false, log.logger()) : std::nullopt;
    }

    // Members are built in this order, so the folder and the log must come before the settings,
    // and the settings and the core before the storage made from them.
    QTemporaryDir folder;
    mutable apitest::LogCapture log;
    std::shared_ptr<PersistentStorage> settings = std::make_shared<PersistentStorage>(
        SettingsFile(folder.path(), log.logger()), log.logger());
    std::shared_ptr<coretest::FakeCore> core = std::make_shared<coretest::FakeCore>();
    std::shared_ptr<CloudStorage> storage = std::make_shared<CloudStorage>(
        std::make_shared<CXCoreQuotaService>(std::make_shared<CXCoreClient>(core)), settings,
        log.logger());
    std::shared_ptr<RecordingObserver> first = std::make_shared<RecordingObserver>();
    std::shared_ptr<RecordingObserver> second = std::make_shared<RecordingObserver>();
};

TEST_F(CloudStorageUpdates, TwoUsersKeepTwoEntriesAndEachSeesOnlyItsOwn) {
    signIn(7);
    answer(300, 1000);
    // A failed ASSERT inside update only leaves update itself; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(update());
    signIn(8);
    // User 8 has no entry yet and must not be given that of user 7.
    EXPECT_EQ(storage->storedCloudUsage(), std::nullopt);
    answer(20, 2000);
    ASSERT_NO_FATAL_FAILURE(update());
    EXPECT_EQ(stored(), (Quota{2000, 20}));
    const PerUserMap entries = settings->get(defaultsKeys::cloudStorage);
    EXPECT_EQ(entries.keys(), (QStringList{"7", "8"}));
    EXPECT_EQ(entries.value("7"), QByteArray(R"({"total":1000,"used":300})"));
    signIn(7);
    EXPECT_EQ(stored(), (Quota{1000, 300}));
    // Every observer, in order, each time.
    EXPECT_EQ(first->seen, (std::vector<Quota>{{1000, 300}, {2000, 20}}));
    EXPECT_EQ(second->seen, first->seen);
}

TEST_F(CloudStorageUpdates, AResultWhileNobodyIsSignedInStillReachesTheObservers) {
    answer(5, 50);
    ASSERT_NO_FATAL_FAILURE(update());
    EXPECT_EQ(second->seen, (std::vector<Quota>{{50, 5}}));
    // updateCloudUsage logs this and returns, while updateQuota still goes on to the observers.
    EXPECT_EQ(log.count("Error - Failed to store usage bytes"), 1u);
    EXPECT_FALSE(settings->hasStoredValue(StoredKey::cloudStorage));
    EXPECT_EQ(storage->storedCloudUsage(), std::nullopt);
}

TEST_F(CloudStorageUpdates, AQuotaErrorChangesNothing) {
    signIn(7);
    answer(1, 10);
    ASSERT_NO_FATAL_FAILURE(update());
    // An error takes the path that only logs, so the entry and the number of quotas seen stay as
    // the first update left them.
    core->failNext("getUserQuotas", {CXErrorInfo(701006, "Account is not initialized")});
    ASSERT_NO_FATAL_FAILURE(update());
    EXPECT_EQ(log.count("Failed to get quota from cxCoreQuotaService: "), 1u);
    EXPECT_EQ(stored(), (Quota{10, 1}));
    EXPECT_EQ(first->seen.size(), 1u);
}

TEST_F(CloudStorageUpdates, StoredEntriesThatAreNotBytesAreDroppedAtTheNextWrite) {
    signIn(7);
    QVariantMap foreign;
    foreign.insert("9", 12);
    foreign.insert("6", QByteArray("kept"));
    // Going through a plain variant map under the same key allows an entry that is a number, not
    // bytes.
    settings->set(DefaultsKey<QVariantMap>{StoredKey::cloudStorage}, foreign);
    storage->updateCloudUsage(Quota{100, 1});
    // "9" held the number 12 and is gone, "6" held bytes and stays, and "7" is the entry just
    // written.
    EXPECT_EQ(settings->get(defaultsKeys::cloudStorage).keys(), (QStringList{"6", "7"}));
    // A stored entry that does not decode shows nothing.
    settings->updateUserEntry(
        defaultsKeys::cloudStorage, "7",
        [](std::optional<QByteArray>& entry) { entry = "{\"total\":\"x\"}"; });
    EXPECT_EQ(stored(), std::nullopt);
}

}  // namespace
