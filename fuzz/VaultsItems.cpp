// The readers of the vaults items endpoint's records: items, item keys, pending shares, deleted
// items and the item list of a listing, and their interface form. A record is read whole or
// refused with a core error; what was read writes back to a record that reads back the same.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "Invariant.h"
#include "vaults/ApiConversions.h"
#include "vaults/VaultsItem.h"

namespace {

using fuzzsupport::accepted;
using fuzzsupport::require;
using namespace cxcore::vaults_v2;

// Written out again, a record read back gives the very same document.
template <typename Record>
void roundTrip(const nlohmann::json& document) {
    fuzzsupport::readsBack<Record>(document, [](const Record& a, const Record& b) {
        nlohmann::json first;
        nlohmann::json second;
        to_json(first, a);
        to_json(second, b);
        return first == second;
    });
}

void interfaceForm(const nlohmann::json& document) {
    VaultsItem item;
    if (!accepted([&] { from_json(document, item); })) {
        return;
    }
    const auto record = toApiLockerItem(item);
    require(record.itemId == cxuuid::toString(item.itemId), "the interface item keeps its id");
    require(record.keys.size() == item.keys.size(), "the interface item keeps every key");
    require(record.pendingShares.size() == item.pendingShares.size(),
            "the interface item keeps every pending share");
    require(record.itemKey.has_value() == item.itemKey.has_value(),
            "the interface item keeps its own key");
    require(record.encryptedValueKey.size() == item.encryptedValueKey.size(),
            "the interface item keeps the value key");
}

void pagedItems(const nlohmann::json& list) {
    VaultsPagedItems items;
    if (!accepted([&] { from_json(list, items); })) {
        return;
    }
    // A listing may skip an element, never invent one.
    require(items.items.size() + items.deletedItems.size() <= list.size(),
            "a listing holds no more records than elements");
    for (const auto& item : items.items) {
        nlohmann::json written;
        to_json(written, item);
        VaultsItem again;
        require(accepted([&] { from_json(written, again); }), "a listed item reads back");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto document = nlohmann::json::parse(data, data + size, nullptr, false);
    if (document.is_discarded()) {
        return 0;
    }
    roundTrip<VaultsItem>(document);
    roundTrip<ItemKey>(document);
    roundTrip<std::optional<ItemKey>>(document);
    roundTrip<PendingShare>(document);
    roundTrip<VaultsDeletedItem>(document);
    interfaceForm(document);
    pagedItems(document);
    return 0;
}
