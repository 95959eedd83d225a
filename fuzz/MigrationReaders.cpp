// What the migration of older lockers reads: the metadata object of a second-generation locker
// (a JSON document of wrapped keys and the sealed tree) and the user's legacy RSA private key
// (PEM text). The first byte picks the reader. Each reads whole or refuses with a core error.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <vector>

#include "Invariant.h"
#include "cxcrypto/Rsa.h"
#include "cxmigrations/V2ToV3.h"

namespace {

using fuzzsupport::accepted;
using fuzzsupport::require;

void metadataObject(std::span<const std::uint8_t> input) {
    const auto json = nlohmann::json::parse(input.begin(), input.end(), nullptr, false);
    if (json.is_discarded()) {
        return;
    }
    cxcore::migration::V2ToV3::MetadataObject object;
    if (accepted([&] { from_json(json, object); })) {
        require(object.keys.size() == json.at("key").size(), "every wrapped key is read");
    }
}

void rsaKey(std::span<const std::uint8_t> input) {
    const auto bytes = std::as_bytes(input);
    const std::vector<std::byte> pem(bytes.begin(), bytes.end());
    // A ciphertext no key opens: the reading of the key is what is tried.
    const std::vector<std::byte> cipher(256, std::byte{0x5a});
    accepted([&] { (void)cxcrypto::rsa::decrypt(pem, cipher); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::span<const std::uint8_t> input(data + 1, size - 1);
    if (data[0] & 1) {
        rsaKey(input);
    } else {
        metadataObject(input);
    }
    return 0;
}
