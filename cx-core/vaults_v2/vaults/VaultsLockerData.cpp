#include "vaults/VaultsLockerData.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "cxexception/CxCoreException.h"
#include "zkapi/internal/SecretBytes.h"
#include "zkapi/internal/Signatures.h"
#include "zkapi/item/ItemKeys.h"

namespace cxcore::vaults_v2 {

namespace {

ShareRole ownRole(const VaultsItem& item) {
    if (!item.itemKey || item.itemKey->itemAcls.empty()) {
        throw CxCoreException(CxCoreException::MissingShareRole, "Share role not provided");
    }
    return item.itemKey->itemAcls.front();
}

// A value that does not decode into this item's locker, whatever the cause.
[[noreturn]] void failDecoding(const VaultsItem& item) {
    throw CxCoreException(
        CxCoreException::FailedToParseJson,
        fmt::format("JSON conversion error after locker decryption for locker: {}",
                    cxuuid::toString(item.itemId)));
}

}  // namespace

VaultsLockerData::VaultsLockerData(VaultsLockerProperties properties, VaultsItem item)
    : properties(std::move(properties)), item(std::move(item)), role(ownRole(this->item)) {}

VaultsLockerData VaultsLockerData::fromEncryptedItem(
    const zkapi::vaults_v2::identity::identity_data& identity, const VaultsItem& item) {
    nlohmann::json json;
    to_json(json, item);
    auto plain = zkapi::vaults_v2::item::get_decrypted_item_value(identity, json);
    // The plain value holds the locker's keys: wiped however the reading ends.
    const zkapi::internal::WipedBytes wipe(plain);
    VaultsLockerProperties properties;
    try {
        const auto document = nlohmann::json::parse(
            reinterpret_cast<const char*>(plain.data()),
            reinterpret_cast<const char*>(plain.data()) + plain.size(), nullptr, true, false);
        from_json(document, properties);
    } catch (const nlohmann::json::exception&) {
        failDecoding(item);
    }
    // The value signature covers the value only: a value copied from another of the user's
    // items would open here as well, and would lend this item another locker's keys. The
    // item's signature error, not 2020: callers take that for access removed.
    if (properties.lockerId.bytes() != item.itemId) {
        zkapi::internal::throwSignatureInvalid();
    }
    return VaultsLockerData(std::move(properties), item);
}

}  // namespace cxcore::vaults_v2
