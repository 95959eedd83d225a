/*
 * Keeps, per item, the newest value taken and refuses a value it can tell is older. accept and
 * attach both judge through acceptable: accept weighs a new value against the one in memory,
 * attach weighs the one in memory against the one stored. m_mutex guards both maps and is released
 * before a store is written; m_saveMutex puts the writes in a row. save takes m_saveMutex first
 * and m_mutex inside it, so calling save with m_mutex held would deadlock.
 */
#include "vaults/ItemVersions.h"

#include <algorithm>
#include <exception>
#include <string_view>

#include "cxlog/Log.h"
#include "zkapi/internal/Signatures.h"

namespace cxcore::vaults_v2 {

namespace {

// A UTC time "YYYY-MM-DD HH:MM:SS.ffffff": of one width, so that two order as their texts do.
bool isTimeText(const std::string& text) {
    // 'd' stands for a digit, every other character for itself.
    static constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd.dddddd";
    if (text.size() != kShape.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool ItemVersions::acceptable(const Accepted& accepted, const std::string& valueVersion,
                              const cxcrypto::Ed25519Signature& valueSignature) const {
    // Compared first: listing the accepted value again is normal and must not reach the next
    // check, which refuses whatever comes under the accepted version.
    if (valueSignature == accepted.signature) {
        // The value accepted last, listed again: under its own version only.
        return valueVersion == accepted.version;
    }
    if (valueVersion == accepted.version ||
        std::find(accepted.superseded.begin(), accepted.superseded.end(), valueSignature) !=
            accepted.superseded.end()) {
        return false;
    }
    // Text order is time order here: on the same day "10:00:00.000002" passes after
    // "10:00:00.000001", the reverse does not. If either text has another shape, a value that got
    // past the checks above is taken.
    if (isTimeText(accepted.version) && isTimeText(valueVersion)) {
        return valueVersion > accepted.version;
    }
    return true;
}

bool ItemVersions::wouldAccept(const cxuuid::Uuid& itemId, const std::string& valueVersion,
                               const cxcrypto::Ed25519Signature& valueSignature) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_items.find(itemId);
    return found == m_items.end() || acceptable(found->second, valueVersion, valueSignature);
}

void ItemVersions::accept(const cxuuid::Uuid& itemId, const std::string& valueVersion,
                          const cxcrypto::Ed25519Signature& valueSignature,
                          const std::optional<cxuuid::LockerID>& locker) {
    // Found under the lock, used after it; the shared_ptr keeps the store alive for the write.
    std::shared_ptr<ItemVersionStore> store;
    {
        std::lock_guard lock(m_mutex);
        auto found = m_items.find(itemId);
        if (found == m_items.end()) {
            found = m_items.emplace(itemId, Accepted{valueVersion, valueSignature, {}, {}}).first;
        } else {
            Accepted& accepted = found->second;
            // Checked before anything changes, so a refused value leaves the record as it was.
            if (!acceptable(accepted, valueVersion, valueSignature)) {
                zkapi::internal::throwSignatureInvalid();
            }
            if (valueSignature == accepted.signature) {
                return;
            }
            // The newest replaced signature goes to the back: with 16 kept, a 17th pushes out the
            // one at the front.
            accepted.superseded.push_back(accepted.signature);
            if (accepted.superseded.size() > kSupersededKept) {
                accepted.superseded.pop_front();
            }
            accepted.version = valueVersion;
            accepted.signature = valueSignature;
        }
        if (locker) {
            found->second.locker = locker;
            // lock() gives null once the store is gone, and then nothing is written.
            if (const auto attached = m_stores.find(*locker); attached != m_stores.end()) {
                store = attached->second.lock();
            }
        }
    }
    if (!store) {
        return;
    }
    try {
        save(*store, {itemId});
    } catch (const std::exception& error) {
        cxlog::log(cxlog::Level::warning, "vaultsapi",
                   "The accepted value of item {} is not kept: {}", cxuuid::toString(itemId),
                   error.what());
    }
}

void ItemVersions::attach(const cxuuid::LockerID& locker,
                          const std::shared_ptr<ItemVersionStore>& store) {
    // Loaded before m_mutex is taken, so a slow store holds up no accept; if load throws, nothing
    // has changed yet.
    const auto stored = store->load();
    std::vector<cxuuid::Uuid> newer;
    bool rolledBack = false;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& item : stored) {
            Accepted kept{item.version, item.signature, item.superseded, locker};
            const auto found = m_items.find(item.itemId);
            if (found == m_items.end()) {
                m_items.emplace(item.itemId, std::move(kept));
                continue;
            }
            Accepted& accepted = found->second;
            // The stored value plays the accepted one here: this session's value must be a
            // possible successor of it.
            if (!acceptable(kept, accepted.version, accepted.signature)) {
                cxlog::log(cxlog::Level::error, "vaultsapi",
                           "Item {} is older than accepted in an earlier session",
                           cxuuid::toString(item.itemId));
                accepted = std::move(kept);
                rolledBack = true;
                continue;
            }
            accepted.locker = locker;
            if (accepted.signature == kept.signature) {
                continue;
            }
            // What the store kept was replaced in this session: it goes before this session's.
            kept.superseded.push_back(kept.signature);
            kept.superseded.insert(kept.superseded.end(), accepted.superseded.begin(),
                                   accepted.superseded.end());
            // The oldest go first: 10 stored, the stored value itself and 8 of this session make
            // 19, so 3 are dropped.
            while (kept.superseded.size() > kSupersededKept) {
                kept.superseded.pop_front();
            }
            accepted.superseded = std::move(kept.superseded);
            newer.push_back(item.itemId);
        }
        for (const auto& entry : m_items) {
            const auto& itemId = entry.first;
            const bool inStore = std::any_of(stored.begin(), stored.end(), [&](const auto& item) {
                return item.itemId == itemId;
            });
            if (entry.second.locker == locker && !inStore) {
                newer.push_back(itemId);
            }
        }
        // Set under the same lock as the merge: an accept comes either before it and is merged, or
        // after it and finds the store.
        m_stores[locker] = store;
    }
    save(*store, newer);
    // Raised last, so that the merge and the writes are done even when an item was rolled back.
    if (rolledBack) {
        zkapi::internal::throwSignatureInvalid();
    }
}

void ItemVersions::save(ItemVersionStore& store, const std::vector<cxuuid::Uuid>& itemIds) {
    std::lock_guard saving(m_saveMutex);
    for (const auto& itemId : itemIds) {
        ItemVersionStore::Item item;
        {
            // Read while m_saveMutex is held, so a later write cannot carry an older record;
            // m_mutex is free again before the store is written.
            std::lock_guard lock(m_mutex);
            const Accepted& accepted = m_items.at(itemId);
            item = {itemId, accepted.version, accepted.signature, accepted.superseded};
        }
        store.save(item);
    }
}

}  // namespace cxcore::vaults_v2
