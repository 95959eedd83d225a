#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cxcrypto/BaseKey.h"
#include "cxuuid/Uuid.h"

namespace cxcore::vaults_v2 {

// Where what was accepted of one locker's items lasts from one session to the next (the
// locker's sync journal).
class ItemVersionStore {
public:
    struct Item {
        cxuuid::Uuid itemId{};
        std::string version;
        cxcrypto::Ed25519Signature signature;
        std::deque<cxcrypto::Ed25519Signature> superseded;  // oldest first
    };

    virtual ~ItemVersionStore() = default;
    // Every item stored; throws what the store throws.
    virtual std::vector<Item> load() const = 0;
    // Replaces the item's stored record; throws what the store throws.
    virtual void save(const Item& item) = 0;
};

// What the client accepted of each item's value: the highest value version, the signature of
// the value it had, and the signatures of the values it superseded. The value signature covers
// the value only, so the service could hand out an older value of an item, signed as it was
// then; this record refuses one it can know is old. Thread-safe; one per signed-in user.
class ItemVersions {
public:
    // How many superseded values of an item are remembered.
    static constexpr std::size_t kSupersededKept = 16;

    // Takes the value (`valueSignature`, labelled `valueVersion`) of the item as its newest,
    // or raises ZkApiException SignatureValidationFailed, recording nothing, for a version older
    // than the one accepted, for another value under that same version, and for a value that a
    // newer one has replaced, whatever its label. Version texts are UTC times
    // "YYYY-MM-DD HH:MM:SS.ffffff"; others are ordered by nothing but their value.
    // An item of a locker (`locker`) whose store is attached is written through to it; a
    // failed write is logged ("vaultsapi", warning) and the value stays accepted in memory.
    void accept(const cxuuid::Uuid& itemId, const std::string& valueVersion,
                const cxcrypto::Ed25519Signature& valueSignature,
                const std::optional<cxuuid::LockerID>& locker = std::nullopt);
    // Takes what `store` kept of the locker's items as accepted, and from then on writes every
    // value accepted of them through to it; the store is held weakly, so a store that is gone
    // takes nothing more. The locker's items this session accepted newer than stored, or that
    // the store lacks, are written to it. An item this session accepted at a value older than
    // stored (the service rolled it back between sessions) takes the stored value instead and,
    // once every stored item is taken, raises ZkApiException SignatureValidationFailed. Throws
    // what the store's load or save throws.
    void attach(const cxuuid::LockerID& locker, const std::shared_ptr<ItemVersionStore>& store);
    // Whether accept would take it; changes nothing.
    [[nodiscard]] bool wouldAccept(const cxuuid::Uuid& itemId, const std::string& valueVersion,
                                   const cxcrypto::Ed25519Signature& valueSignature) const;

private:
    struct Accepted {
        std::string version;
        cxcrypto::Ed25519Signature signature;
        std::deque<cxcrypto::Ed25519Signature> superseded;
        std::optional<cxuuid::LockerID> locker;
    };

    bool acceptable(const Accepted& accepted, const std::string& valueVersion,
                    const cxcrypto::Ed25519Signature& valueSignature) const;
    // Writes the items' records as they are now; one write at a time, so that the last one
    // stored is the newest.
    void save(ItemVersionStore& store, const std::vector<cxuuid::Uuid>& itemIds);

    mutable std::mutex m_mutex;
    std::map<cxuuid::Uuid, Accepted> m_items;
    std::map<cxuuid::LockerID, std::weak_ptr<ItemVersionStore>> m_stores;
    std::mutex m_saveMutex;
};

}  // namespace cxcore::vaults_v2
