/*
 * Pins down how SettingsStorageRepository keeps its ordered list of keys and values, the option
 * item beside it, its observers, and the cloud keys it decodes from one stored entry. Several
 * cases fill the list with setValue or replaceContent and compare it whole, so order and
 * duplicates count as well as values. Others cover notification, concurrent setters and the shared
 * instance.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "api/testing/RecordingDoubles.h"
#include "identity/crypto/CryptoToolbox.h"
#include "storage/accountsettings/SettingsStorageRepository.h"

namespace cofferix {
namespace {

using api::StorageValue;
using api::StorageValueKey;

// Notes each change it is told of. Given a repository, it also reads the whole list during the
// call, which shows whether the new value is visible by then; with null it only records.
class RecordingObserver final : public SettingsStorageRepositoryObserver {
public:
    explicit RecordingObserver(SettingsStorageRepository* repository = nullptr)
        : m_repository(repository) {}
    void storageValueDidChange(const std::string& key, const std::string& value) override {
        calls.emplace_back(key, value);
        if (m_repository) {
            // Called outside the lock: reading back must not dead-lock.
            seen = m_repository->storageValues();
        }
    }
    std::vector<std::pair<std::string, std::string>> calls;
    api::StorageValues seen;

private:
    SettingsStorageRepository* m_repository;
};

class SettingsRepositoryTest : public testing::Test {
protected:
    apitest::LogCapture log;
    SettingsStorageRepository repository{log.logger(), std::make_shared<const CryptoToolbox>()};
};

// Turns the values into plain pairs, which gtest can compare and print.
std::vector<std::pair<std::string, std::string>> pairs(const api::StorageValues& values) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& v : values) {
        out.emplace_back(v.key, v.value);
    }
    return out;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// A new key goes to the end and a known key keeps its place, so launched_count stays ahead of
// is_file_added after its second write.
TEST_F(SettingsRepositoryTest, SetValueAppendsThenReplacesInPlace) {
    repository.setValue("3", StorageValueKey::launchedCount);
    EXPECT_EQ(pairs(repository.storageValues()), (Pairs{{"launched_count", "3"}}));

    repository.setValue("true", StorageValueKey::isFileAdded);
    repository.setValue("4", StorageValueKey::launchedCount);
    EXPECT_EQ(pairs(repository.storageValues()),
              (Pairs{{"launched_count", "4"}, {"is_file_added", "true"}}));
    EXPECT_EQ(repository.value(StorageValueKey::launchedCount), "4");
    EXPECT_EQ(repository.value(StorageValueKey::shareStats), std::nullopt);
}

// replaceContent keeps duplicates as given. setValue and value both stop at the first match, so
// the second view_mode still holds "b".
TEST_F(SettingsRepositoryTest, DuplicateKeysChangeAndReadOnlyTheFirst) {
    repository.replaceContent({{"view_mode", "a"}, {"is_grid", "x"}, {"view_mode", "b"}},
                              std::nullopt);
    repository.setValue("c", StorageValueKey::viewMode);
    EXPECT_EQ(pairs(repository.storageValues()),
              (Pairs{{"view_mode", "c"}, {"is_grid", "x"}, {"view_mode", "b"}}));
    EXPECT_EQ(repository.value(StorageValueKey::viewMode), "c");
}

TEST_F(SettingsRepositoryTest, ObserversAreToldInOrderAfterTheChangeIsVisible) {
    repository.setValue("1", StorageValueKey::launchedCount);  // no observers: only the list
    EXPECT_EQ(repository.storageValues().size(), 1u);

    auto first = std::make_shared<RecordingObserver>(&repository);
    auto second = std::make_shared<RecordingObserver>();
    repository.addObserver(first);
    repository.addObserver(second);
    repository.setValue("2", StorageValueKey::launchedCount);
    EXPECT_EQ(first->calls, (Pairs{{"launched_count", "2"}}));
    EXPECT_EQ(second->calls, (Pairs{{"launched_count", "2"}}));
    // The first observer read "2" during its call, so the list is changed before it is notified.
    EXPECT_EQ(pairs(first->seen), (Pairs{{"launched_count", "2"}}));
}

TEST_F(SettingsRepositoryTest, ClearEmptiesListItemAndObservers) {
    auto observer = std::make_shared<RecordingObserver>();
    repository.addObserver(observer);
    api::LockerItem item;
    item.id = "option-1";
    repository.replaceContent({{"launched_count", "9"}}, item);
    ASSERT_TRUE(repository.optionItem());
    EXPECT_EQ(repository.optionItem()->id, "option-1");

    // The observer is dropped too, so the setValue below must not reach it.
    repository.clear();
    EXPECT_TRUE(repository.storageValues().empty());
    EXPECT_FALSE(repository.optionItem());
    repository.setValue("1", StorageValueKey::launchedCount);
    EXPECT_TRUE(observer->calls.empty());
}

// Each thread writes its own key with 0 to 199 in order, so whatever the interleaving, four
// entries must remain, each ending at 199. An append made outside the lock could lose another
// thread's entry.
TEST_F(SettingsRepositoryTest, SettersOnManyThreadsLoseNoEntry) {
    std::vector<std::thread> threads;
    const StorageValueKey keys[] = {StorageValueKey::launchedCount, StorageValueKey::isFileAdded,
                                    StorageValueKey::viewMode, StorageValueKey::isGrid};
    for (const auto key : keys) {
        threads.emplace_back([this, key] {
            for (int i = 0; i < 200; ++i) {
                repository.setValue(std::to_string(i), key);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    const auto values = repository.storageValues();
    ASSERT_EQ(values.size(), 4u);
    for (const auto& v : values) {
        EXPECT_EQ(v.value, "199");
    }
}

std::string base64(const std::string& text) {
    return QByteArray::fromStdString(text).toBase64().toStdString();
}

// Makes the secret bytes comparable with the expected text; an absent key stays absent.
std::optional<std::string> cloudKeyText(const std::optional<CXSecretBytes>& key) {
    return key ? std::optional<std::string>(key->text()) : std::nullopt;
}

// A text that is not JSON or lacks a member yields neither key. A member that is present but
// cannot be decoded costs only its own key, so the public key is still returned beside a bad
// private one.
TEST_F(SettingsRepositoryTest, CloudKeysValueTable) {
    struct Case {
        const char* name;
        std::string stored;  // empty: no entry
        std::optional<std::string> privateKey;
        std::optional<std::string> publicKey;
    };
    const std::string both = R"({"private_key":")" + base64("private text") +
                             R"(","public_key":")" + base64("public text") + R"("})";
    // The characters _ and - belong to the URL-safe Base64 alphabet, not the standard one, so this
    // private key must be refused.
    const std::string urlSafeOnly =
        R"({"private_key":"_-8","public_key":")" + base64("public text") + R"("})";
    // The byte 0xff never occurs in UTF-8, so this member is good Base64 but no text.
    const std::string notUtf8 = R"({"private_key":")" + base64("\xff\xfe") + R"(","public_key":")" +
                                base64("public text") + R"("})";
    const Case cases[] = {
        {"no entry", "", std::nullopt, std::nullopt},
        {"not JSON", "not json", std::nullopt, std::nullopt},
        {"a member missing", R"({"private_key":"cHJpdg=="})", std::nullopt, std::nullopt},
        {"not standard Base64", urlSafeOnly, std::nullopt, "public text"},
        {"not UTF-8", notUtf8, std::nullopt, "public text"},
        {"both keys", both, "private text", "public text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        repository.clear();
        if (!c.stored.empty()) {
            repository.setValue(c.stored, StorageValueKey::cloudKeys);
        }
        EXPECT_EQ(cloudKeyText(repository.cloudKeysValue(true)), c.privateKey);
        EXPECT_EQ(cloudKeyText(repository.cloudKeysValue(false)), c.publicKey);
    }
    EXPECT_EQ(log.count("Error: trying to decode CloudKeys"), 4u);  // two cases, asked twice
}

// A broken first entry hides the good second one: the lookup does not go on to a later duplicate.
TEST_F(SettingsRepositoryTest, OnlyTheFirstCloudKeysEntryCounts) {
    const std::string good =
        R"({"private_key":")" + base64("p") + R"(","public_key":")" + base64("q") + R"("})";
    repository.replaceContent({{"cloud_keys", "broken"}, {"cloud_keys", good}}, std::nullopt);
    EXPECT_FALSE(repository.cloudKeysValue(true));
}

TEST(SettingsRepositoryShared, OneInstanceForTheProcess) {
    EXPECT_EQ(SettingsStorageRepository::shared(), SettingsStorageRepository::shared());
}

}  // namespace
}  // namespace cofferix
