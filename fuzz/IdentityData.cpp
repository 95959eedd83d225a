// The identity as the account service sends it, in both forms: Base64 key texts and the secret
// key encrypted under the master password (with organisation data or without). The input is
// split at line breaks into the texts. An identity is built whole, its key pair consistent, or
// refused with a core error.

#include "zkapi/identity/IdentityData.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Invariant.h"

namespace {

using fuzzsupport::accepted;
using fuzzsupport::require;
namespace identity = zkapi::vaults_v2::identity;

std::vector<std::string> lines(std::string_view input, std::size_t count) {
    std::vector<std::string> out;
    while (out.size() + 1 < count) {
        const auto end = input.find('\n');
        if (end == std::string_view::npos) {
            break;
        }
        out.emplace_back(input.substr(0, end));
        input.remove_prefix(end + 1);
    }
    out.emplace_back(input);
    out.resize(count);
    return out;
}

// The cheapest Argon2id cost libsodium takes: the targets test the reading, not the hash.
constexpr cxcrypto::argon2id::Cost kCheapest{1, 8192};

void requireWhole(const identity::identity_data& data) {
    require(data.keypair.isConsistent(), "an identity's key pair is whole");
    if (data.b2b) {
        require(data.b2b->root_folder_keypair.publicKey.span().size() == 32,
                "an organisation root folder key is whole");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.empty()) {
        return 0;
    }
    // The first byte picks the form and whether organisation data comes along.
    const bool encrypted = input[0] & 1;
    const bool business = input[0] & 2;
    auto texts = lines(input.substr(1), 15);
    std::optional<identity::input_b2b_data_b64> b2b;
    if (business) {
        b2b = identity::input_b2b_data_b64{texts[7],  texts[8],  texts[9],  texts[10],
                                           texts[11], texts[12], texts[13], texts[14]};
    }
    if (encrypted) {
        identity::input_identity_data_encrypted in{"identity", "key",    texts[0], texts[1],
                                                   texts[2],   texts[3], texts[4]};
        accepted(
            [&] { requireWhole(identity::identity_data::from_encrypted(in, b2b, kCheapest)); });
    } else {
        identity::input_identity_data_b64 in{"identity", "key", texts[0], texts[1]};
        accepted([&] { requireWhole(identity::identity_data::from_base64(in, b2b)); });
    }
    return 0;
}
