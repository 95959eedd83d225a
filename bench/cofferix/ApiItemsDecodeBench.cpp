// Decoding the account service's items response of 2,000 lockers with share keys into its
// records, against the plain JSON parse of the same bytes measured in the same run. Best of the
// rounds: the machine is shared.
//
// Usage: api_items_decode [lockers (default 2000)]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "BenchSupport.h"
#include "api/records/CofferixItems.h"
#include "api/records/JsonReader.h"

namespace {

constexpr int kRounds = 7;

nlohmann::json itemKey() {
    return {{"identity_key_id", "ik-1"},
            {"encrypted_item_private_key", std::string(96, 'A')},
            {"item_signature", std::string(88, 'B')},
            {"sharer_signature", std::string(88, 'C')},
            {"dek_info", "XChaCha20-Poly1305-IETF"},
            {"version", "1"},
            {"status", "accepted"},
            {"folder_id", "root-7"},
            {"email", "anna@example.com"},
            {"item_acls", {"owner"}},
            {"updated_at", "2024-05-01T13:45:10+0000"}};
}

nlohmann::json shareKey(int n) {
    return {{"identity_key_id", "ik-" + std::to_string(n)},
            {"sharer_identity_key_id", "ik-1"},
            {"sharer_user_id", 42},
            {"user_id", 100 + n},
            {"updated_at", "2024-05-01 13:45:10"},
            {"sharer_email", "owner@example.com"},
            {"email", "member" + std::to_string(n) + "@example.com"},
            {"public_key", std::string(44, 'D')},
            {"item_acls", {"user"}},
            {"encrypted_item_private_key", std::string(96, 'E')},
            {"item_signature", std::string(88, 'F')},
            {"sharer_signature", std::string(88, 'G')},
            {"status", "accepted"},
            {"dek_info", "XChaCha20-Poly1305-IETF"},
            {"version", "1"}};
}

std::string itemsResponse(int lockers) {
    nlohmann::json items = nlohmann::json::array();
    for (int i = 0; i < lockers; ++i) {
        items.push_back({{"item_id", "item-" + std::to_string(i)},
                         {"value", std::string(1200, 'V')},
                         {"encrypted_value_key", std::string(96, 'K')},
                         {"type", "folder"},
                         {"public_key", std::string(44, 'P')},
                         {"value_signature", std::string(88, 'S')},
                         {"editor_signature", std::string(88, 'T')},
                         {"dek_info", "XChaCha20-Poly1305-IETF"},
                         {"version", "1"},
                         {"value_version", "2"},
                         {"updated_at", "2024-05-01T13:45:10+0000"},
                         {"item_key", itemKey()},
                         {"keys", {shareKey(2), shareKey(3)}}});
    }
    return nlohmann::json{{"items", items}}.dump();
}

double best(const std::function<void()>& work) {
    return cxbench::bestSeconds(kRounds, work);
}

}  // namespace

int main(int argc, char** argv) {
    const int lockers = argc > 1 ? std::atoi(argv[1]) : 2000;
    const std::string body = itemsResponse(lockers);
    std::size_t parsed = 0;
    std::size_t decoded = 0;
    const double parse = best([&] { parsed += nlohmann::json::parse(body).size(); });
    const double decode = best([&] {
        decoded += api::decodeJson<api::CofferixItems>(std::string_view(body)).items.size();
    });
    if (decoded != static_cast<std::size_t>(lockers) * kRounds || parsed == 0) {
        std::fprintf(stderr, "api_items_decode: %zu of %d lockers decoded\n", decoded / kRounds,
                     lockers);
        return 1;
    }
    std::printf("items response of %d lockers with share keys, %.1f MB\n", lockers,
                static_cast<double>(body.size()) / 1e6);
    std::printf("plain JSON parse   %8.2f ms\n", parse * 1e3);
    std::printf("records decode     %8.2f ms   ratio %.2f\n", decode * 1e3, decode / parse);
    return 0;
}
