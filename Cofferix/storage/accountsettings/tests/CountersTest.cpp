/*
 * Runs the launch counter and the file-added flag of AppSettingsNetworkingService against a real
 * SettingsStorageRepository, with one table of stored texts for each. Every row empties the
 * repository, puts in the stored text if there is one, makes one service call and compares what
 * the repository then holds. The log capture lives for a whole test, so a message count covers all
 * rows of its table.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "api/testing/RecordingDoubles.h"
#include "identity/crypto/CryptoToolbox.h"
#include "storage/accountsettings/AppSettingsNetworkingService.h"
#include "storage/accountsettings/SettingsStorageRepository.h"

namespace cofferix {
namespace {

using api::StorageValueKey;

class CountersTest : public testing::Test {
protected:
    apitest::LogCapture log;
    std::shared_ptr<SettingsStorageRepository> repository =
        std::make_shared<SettingsStorageRepository>(log.logger(),
                                                    std::make_shared<const CryptoToolbox>());
    // Declared last because its initializer uses repository and log, and members are set up in
    // declaration order.
    AppSettingsNetworkingService service{repository, "1", log.logger()};
};

TEST_F(CountersTest, LaunchCountTable) {
    struct Case {
        std::optional<std::string> stored;
        std::string expected;
    };
    // A leading sign is accepted, but a space, a letter or a number past signed 64 bits makes the
    // text count as absent, so the result is 1. The largest value stays as it is instead of
    // wrapping round.
    const Case cases[] = {
        {std::nullopt, "1"},
        {"41", "42"},
        {"+41", "42"},
        {"-5", "-4"},
        {"letters", "1"},
        {" 5", "1"},
        {"5 ", "1"},
        {"", "1"},
        {"+", "1"},
        {"0x10", "1"},
        {"99999999999999999999", "1"},
        {"-9223372036854775808", "-9223372036854775807"},
        {"9223372036854775806", "9223372036854775807"},
        {"9223372036854775807", "9223372036854775807"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(absent)"));
        repository->clear();
        if (c.stored) {
            repository->setValue(*c.stored, StorageValueKey::launchedCount);
        }
        service.incrementLaunchCount();
        EXPECT_EQ(repository->value(StorageValueKey::launchedCount), c.expected);
        EXPECT_EQ(repository->storageValues().size(), 1u);
    }
    EXPECT_EQ(log.count("Launch count is at its largest value, left unchanged"), 1u);
}

class CountingObserver final : public SettingsStorageRepositoryObserver {
public:
    void storageValueDidChange(const std::string&, const std::string&) override { ++calls; }
    int calls = 0;
};

TEST_F(CountersTest, FileAddedTable) {
    struct Case {
        std::optional<std::string> stored;
        bool written;
    };
    // Texts that already read as true are left alone, so "YES" stays "YES" and observers hear
    // nothing; the others become "true".
    const Case cases[] = {
        {std::nullopt, true}, {"false", true}, {"0", true},  {"no", true},     {"", true},
        {"true", false},      {"YES", false},  {"1", false}, {" -007", false}, {"t", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(absent)"));
        repository->clear();
        if (c.stored) {
            repository->setValue(*c.stored, StorageValueKey::isFileAdded);
        }
        // Added after the stored text is set, so that the set-up write is not counted.
        auto observer = std::make_shared<CountingObserver>();
        repository->addObserver(observer);
        service.markFileAdded();
        EXPECT_EQ(observer->calls, c.written ? 1 : 0);
        EXPECT_EQ(repository->value(StorageValueKey::isFileAdded),
                  c.written ? std::optional<std::string>("true") : c.stored);
    }
}

}  // namespace
}  // namespace cofferix
