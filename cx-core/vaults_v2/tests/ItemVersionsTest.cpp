/*
 * Drives the record of accepted item versions, where every value is stood for by a signature
 * alone. A table of offers is asked about with wouldAccept and then passed to accept, so the
 * question and the action must agree. Later tests attach a store: load seeds the session, and
 * values accepted for that locker flow back through save. A refused value surfaces as a signature
 * validation exception.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cxexception/ZkApiException.h"
#include "support/ExpectThrow.h"
#include "vaults/ItemVersions.h"

namespace {

using cxcore::vaults_v2::ItemVersions;
using cxcore::vaults_v2::ItemVersionStore;

const cxuuid::Uuid kItem{1};
const cxuuid::Uuid kOther{2};

// Fills the whole signature with one byte, so equal numbers give equal signatures. Only the low
// byte counts: 1 and 257 would be the same value.
cxcrypto::Ed25519Signature signature(int n) {
    cxcrypto::Ed25519Signature::Array bytes{};
    bytes.fill(static_cast<std::byte>(n));
    return cxcrypto::Ed25519Signature(bytes);
}

// The zero padding makes text order equal time order: at(9) ends in "06:00:09.000000" and sorts
// before at(10). It holds for seconds 0 to 59.
std::string at(int second) {
    return "2026-12-30 06:00:" + std::string(second < 10 ? "0" : "") + std::to_string(second) +
           ".000000";
}

struct Offer {
    std::string version;
    int value;
    bool taken;
};

// Each offer in turn, on one item that accepted value 1 at second 10.
void expectOffers(const std::vector<Offer>& offers) {
    ItemVersions versions;
    versions.accept(kItem, at(10), signature(1));
    for (const Offer& offer : offers) {
        SCOPED_TRACE(offer.version + " value " + std::to_string(offer.value));
        EXPECT_EQ(versions.wouldAccept(kItem, offer.version, signature(offer.value)), offer.taken);
        if (offer.taken) {
            versions.accept(kItem, offer.version, signature(offer.value));
        } else {
            // A refusal must leave the record untouched, since later rows build on it: value 2 is
            // refused at second 9 and still taken at second 11.
            EXPECT_CX_THROW(versions.accept(kItem, offer.version, signature(offer.value)),
                            zkapi::ZkApiException, zkapi::ZkApiException::SignatureValidationFailed,
                            "Signature validation failed");
        }
    }
}

TEST(ItemVersions, NewerValuesAreTakenAndOlderOrReplacedOnesRefused) {
    expectOffers({{at(10), 1, true},   // the same again
                  {at(9), 2, false},   // older
                  {at(10), 2, false},  // another value under the accepted version
                  {at(11), 2, true},   // newer
                  {at(12), 1, false},  // the replaced value under a newer label
                  {at(11), 1, false},  // ... or under the accepted one
                  {at(13), 3, true}});
}

TEST(ItemVersions, VersionsThatAreNoTimesAreOrderedByTheirValuesOnly) {
    // "v1" is taken after "v2", so the label's order plays no part. Values 1 and 2 are refused
    // under "v0" because each has been replaced by then.
    expectOffers({{"v2", 2, true}, {"v1", 3, true}, {"v0", 1, false}, {"v0", 2, false}});
}

TEST(ItemVersions, ItemsAreApartAndOnlyTheLatestReplacedValuesAreKept) {
    ItemVersions versions;
    versions.accept(kItem, at(0), signature(0));
    versions.accept(kOther, at(0), signature(1));
    // Runs one past the limit. Value 0 and values 101 up to 100 + kSupersededKept get replaced,
    // one more than is kept, so value 0 drops out and 101 becomes the oldest one remembered.
    for (int n = 1; n <= static_cast<int>(ItemVersions::kSupersededKept) + 1; ++n) {
        versions.accept(kItem, at(n), signature(100 + n));
    }
    EXPECT_TRUE(versions.wouldAccept(kItem, at(59), signature(0)))
        << "the oldest replaced value is forgotten";
    EXPECT_FALSE(versions.wouldAccept(kItem, at(59), signature(101)));
    // Value 101 was replaced on kItem only, so kOther may still take it.
    EXPECT_TRUE(versions.wouldAccept(kOther, at(1), signature(100 + 1)));
}

// Keeps the items in memory, as the locker's journal keeps them on disk.
class StoreInMemory : public ItemVersionStore {
public:
    std::vector<Item> load() const override {
        std::vector<Item> items;
        for (const auto& [id, item] : m_items) {
            items.push_back(item);
        }
        return items;
    }
    // Overwrites the whole entry, so the map holds one state per item: the last one saved.
    void save(const Item& item) override { m_items[item.itemId] = item; }

    std::map<cxuuid::Uuid, Item> m_items;
};

const cxuuid::LockerID kLocker(cxuuid::Uuid{9});

TEST(ItemVersions, AStoreSeedsANewSessionAndTakesWhatIsAcceptedLater) {
    const auto store = std::make_shared<StoreInMemory>();
    store->save({kItem, at(20), signature(2), {signature(1)}});
    ItemVersions session;
    session.attach(kLocker, store);
    EXPECT_FALSE(session.wouldAccept(kItem, at(10), signature(1)));
    EXPECT_FALSE(session.wouldAccept(kItem, at(30), signature(1)));
    session.accept(kItem, at(30), signature(3), kLocker);
    session.accept(kOther, at(30), signature(4), kLocker);
    EXPECT_EQ(store->m_items.at(kItem).version, at(30));
    // The stored history is carried on and not restarted: value 2 joins value 1 at the back,
    // oldest first.
    EXPECT_EQ(store->m_items.at(kItem).superseded, (std::deque{signature(1), signature(2)}));
    EXPECT_EQ(store->m_items.at(kOther).signature, signature(4));
}

// A session that accepted values before the store was attached: an older one than stored is the
// service rolling the item back since the last session; newer ones go into the store.
TEST(ItemVersions, AttachingRefusesWhatIsOlderThanStoredAndStoresWhatIsNewer) {
    const auto store = std::make_shared<StoreInMemory>();
    store->save({kItem, at(20), signature(2), {}});
    store->save({kOther, at(20), signature(5), {}});
    ItemVersions session;
    session.accept(kItem, at(10), signature(1), kLocker);
    session.accept(kOther, at(30), signature(6), kLocker);
    const cxuuid::Uuid unstored{3};
    const cxuuid::Uuid elsewhere{4};
    session.accept(unstored, at(30), signature(7), kLocker);
    // Accepted without a locker, so attaching this locker's store must not write it there.
    session.accept(elsewhere, at(30), signature(8));
    // The throw for kItem must not cut the work short: the checks below expect the newer values of
    // the other items in the store, and the session moved on to kItem's stored state.
    EXPECT_CX_THROW(session.attach(kLocker, store), zkapi::ZkApiException,
                    zkapi::ZkApiException::SignatureValidationFailed,
                    "Signature validation failed");
    EXPECT_FALSE(session.wouldAccept(kItem, at(10), signature(1)));
    EXPECT_TRUE(session.wouldAccept(kItem, at(20), signature(2)));
    EXPECT_EQ(store->m_items.at(kItem).signature, signature(2));
    EXPECT_EQ(store->m_items.at(kOther).signature, signature(6));
    EXPECT_EQ(store->m_items.at(kOther).superseded, std::deque{signature(5)});
    EXPECT_EQ(store->m_items.at(unstored).signature, signature(7));
    EXPECT_FALSE(store->m_items.contains(elsewhere));
}

TEST(ItemVersions, AStoreThatIsGoneTakesNothingMore) {
    auto store = std::make_shared<StoreInMemory>();
    ItemVersions session;
    session.attach(kLocker, store);
    store.reset();
    session.accept(kItem, at(10), signature(1), kLocker);
    // Even with the store released by the test, the session keeps its own order: second 9 comes
    // before the accepted second 10.
    EXPECT_FALSE(session.wouldAccept(kItem, at(9), signature(0)));
}

}  // namespace
