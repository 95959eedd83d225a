#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cxcrypto/Identity.h"
#include "cxnet/http/Http.h"
#include "zkapi/identity/IdentityData.h"
#include "zkapi/item/CreateItems.h"
#include "zkapi/item/ItemRequests.h"

// Request builders of the items endpoint: each builds and signs its record and returns the
// request description with the compact JSON body. They raise what the record builders raise;
// nothing is sent.
namespace zkapi::vaults_v2::payload {

inline constexpr std::string_view kItemsPath = "v2/users/identities/items";

struct payload_info {
    std::int32_t auth_requested = 1;  // always: the request carries the account's authorisation
    cxnet::http::RequestType request_type = cxnet::http::RequestType::Get;
    std::string uri;  // base address followed by the request path
    std::string body;
};

// The process-wide request base address, guarded by one mutex. An empty text, or one not
// ending in "/", gets one "/" appended.
void set_base_url(std::string base_url);
std::string get_base_url();
std::string build_api_uri(std::string_view path);

// POST, a JSON array holding the one created item.
payload_info make_create_item_payload(
    const identity::identity_data& identity, const item::input_create_items& input,
    const std::optional<cxcrypto::ed25519::KeyPair>& item_keypair = std::nullopt,
    const std::optional<cxcrypto::ed25519::KeyPair>& secret_keypair = std::nullopt,
    const std::optional<std::string>& folder_id = std::nullopt);
payload_info make_create_item_payload(const identity::identity_data& identity,
                                      const item::input_create_items_b64& input);
// PUT, an array of the one update.
payload_info make_update_item_payload(const identity::identity_data& identity,
                                      const item::input_update_items& input);
// The same body, its value sealed and encoded in the body's own buffer (update_items::body).
payload_info make_update_item_payload(const identity::identity_data& identity,
                                      item::input_update_items&& input);
// DELETE, an array of the one deletion.
payload_info make_delete_item_payload(const identity::identity_data& identity,
                                      const item::encrypted_item& item,
                                      const std::optional<std::string>& value_version);
// GET, the listing object itself.
payload_info make_get_items_payload(const identity::identity_data& identity,
                                    const item::input_get_items& input);

}  // namespace zkapi::vaults_v2::payload
