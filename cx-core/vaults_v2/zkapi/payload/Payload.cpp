#include "zkapi/payload/Payload.h"

#include <mutex>

#include "cxjson/Writer.h"

namespace zkapi::vaults_v2::payload {
namespace {

std::mutex g_baseUrlMutex;
std::string g_baseUrl;

// Room for every member of a request besides its value.
constexpr std::size_t kBodyFrame = 4096;

payload_info makePayload(cxnet::http::RequestType type, const nlohmann::json& body,
                         std::size_t valueSize = 0) {
    return payload_info{.auth_requested = 1,
                        .request_type = type,
                        .uri = build_api_uri(kItemsPath),
                        .body = cxjson::toCompactString(body, valueSize + kBodyFrame)};
}

template <typename Record>
payload_info makeArrayPayload(cxnet::http::RequestType type, Record&& record) {
    const auto valueSize = record.value.size();
    return makePayload(type, nlohmann::json::array({nlohmann::json(std::forward<Record>(record))}),
                       valueSize);
}

}  // namespace

void set_base_url(std::string base_url) {
    if (base_url.empty() || base_url.back() != '/') {
        base_url.push_back('/');
    }
    const std::lock_guard lock(g_baseUrlMutex);
    g_baseUrl = std::move(base_url);
}

std::string get_base_url() {
    const std::lock_guard lock(g_baseUrlMutex);
    return g_baseUrl;
}

std::string build_api_uri(std::string_view path) {
    const std::lock_guard lock(g_baseUrlMutex);
    std::string uri = g_baseUrl;
    uri.append(path);
    return uri;
}

payload_info make_create_item_payload(
    const identity::identity_data& identity, const item::input_create_items& input,
    const std::optional<cxcrypto::ed25519::KeyPair>& item_keypair,
    const std::optional<cxcrypto::ed25519::KeyPair>& secret_keypair,
    const std::optional<std::string>& folder_id) {
    return makeArrayPayload(
        cxnet::http::RequestType::Post,
        item::create_items::create(identity, input, item_keypair, secret_keypair, folder_id));
}

payload_info make_create_item_payload(const identity::identity_data& identity,
                                      const item::input_create_items_b64& input) {
    return makeArrayPayload(cxnet::http::RequestType::Post,
                            item::create_items::create(identity, input));
}

payload_info make_update_item_payload(const identity::identity_data& identity,
                                      const item::input_update_items& input) {
    return makeArrayPayload(cxnet::http::RequestType::Put,
                            item::update_items::create(identity, input));
}

payload_info make_update_item_payload(const identity::identity_data& identity,
                                      item::input_update_items&& input) {
    return payload_info{.auth_requested = 1,
                        .request_type = cxnet::http::RequestType::Put,
                        .uri = build_api_uri(kItemsPath),
                        .body = item::update_items::body(identity, std::move(input))};
}

payload_info make_delete_item_payload(const identity::identity_data& identity,
                                      const item::encrypted_item& item,
                                      const std::optional<std::string>& value_version) {
    return makeArrayPayload(cxnet::http::RequestType::Delete,
                            item::delete_items::create(identity, item, value_version));
}

payload_info make_get_items_payload(const identity::identity_data& identity,
                                    const item::input_get_items& input) {
    return makePayload(cxnet::http::RequestType::Get,
                       nlohmann::json(item::get_items::create(identity, input)));
}

}  // namespace zkapi::vaults_v2::payload
