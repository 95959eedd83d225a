// Opening the key pairs and values of 10,000 vaults items on one thread, the work of listing a
// large account: per item two signature checks and the sealed private key (item key), then the
// value signature, the sealed value key and the value. Printed: items per second (aim: at least
// 3,000), and the same work written directly against libsodium as the reference, with the ratio.
// Rates are given per second of wall time and per second of the thread's CPU time: on a shared
// machine the second is what one core achieves.

#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cxcrypto/Helper.h"
#include "zkapi/identity/IdentityData.h"
#include "zkapi/item/CreateItems.h"
#include "zkapi/item/ItemKeys.h"

namespace {

using namespace zkapi::vaults_v2;
using Clock = std::chrono::steady_clock;

constexpr int kItems = 10000;
constexpr const char* kKeyId = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

double seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Counts the calling thread alone, so time spent waiting or displaced by other processes is left
// out.
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Both in items per second.
struct Rate {
    double wall;
    double cpu;
};

// Runs open on each item and adds the sizes it returns to bytes, which lets main check that the
// work was really done. The caller sets bytes to 0 beforehand.
template <typename Open>
Rate measure(const std::vector<nlohmann::json>& items, std::size_t& bytes, Open open) {
    const auto start = Clock::now();
    const double cpuStart = cpuSeconds();
    for (const nlohmann::json& served : items) {
        bytes += open(served);
    }
    const double cpu = cpuSeconds() - cpuStart;
    // 10,000 items in 2 s of wall time and 1.6 s of CPU time give 5,000 and 6,250.
    return {items.size() / seconds(start), items.size() / cpu};
}

// Copies the decoded bytes into the unsigned char form that libsodium's functions take.
std::vector<unsigned char> decode(const std::string& text) {
    const auto bytes = cxcrypto::helper::fromBase64(text);
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
    return {raw, raw + bytes.size()};
}

// The same checks and openings with libsodium alone.
std::size_t openDirectly(const identity::identity_data& identity, const nlohmann::json& item) {
    const auto* identityPublic =
        reinterpret_cast<const unsigned char*>(identity.keypair.publicKey.data());
    const auto* identitySecret =
        reinterpret_cast<const unsigned char*>(identity.keypair.privateKey.data());
    const nlohmann::json& key = item["item_key"];
    const std::string& sealedKey = key["encrypted_item_private_key"].get_ref<const std::string&>();
    const auto itemPublic = decode(item["public_key"]);
    const auto itemSignature = decode(key["item_signature"]);
    const auto sharerSignature = decode(key["sharer_signature"]);
    // Both signatures cover the base64 text of the sealed key as it stands in the JSON, not the
    // decoded bytes. The first is checked with the item's own public key, the second with the
    // identity's, which acts here as both sharer and receiver.
    bool ok = crypto_sign_verify_detached(itemSignature.data(),
                                          reinterpret_cast<const unsigned char*>(sealedKey.data()),
                                          sealedKey.size(), itemPublic.data()) == 0 &&
              crypto_sign_verify_detached(sharerSignature.data(),
                                          reinterpret_cast<const unsigned char*>(sealedKey.data()),
                                          sealedKey.size(), identityPublic) == 0;
    unsigned char boxPublic[32], boxSecret[32], itemSecret[64];
    // Sealed boxes work on X25519 keys, so the Ed25519 signing pair is converted first.
    crypto_sign_ed25519_pk_to_curve25519(boxPublic, identityPublic);
    crypto_sign_ed25519_sk_to_curve25519(boxSecret, identitySecret);
    const auto sealed = decode(sealedKey);
    // Once ok is false, this and the later checks and openings are skipped. The sealed key must
    // decode to 112 bytes, 48 of sealing overhead and the 64 of the item's Ed25519 secret key, to
    // fit itemSecret.
    ok = ok &&
         crypto_box_seal_open(itemSecret, sealed.data(), sealed.size(), boxPublic, boxSecret) == 0;

    const std::string& value = item["value"].get_ref<const std::string&>();
    const auto valueSignature = decode(item["value_signature"]);
    // As above, the signature is over the base64 text, now that of the value.
    ok = ok && crypto_sign_verify_detached(valueSignature.data(),
                                           reinterpret_cast<const unsigned char*>(value.data()),
                                           value.size(), itemPublic.data()) == 0;
    unsigned char itemBoxPublic[32], itemBoxSecret[32], valueKey[32];
    // The value key is sealed to the item rather than to the identity, so the item's pair, whose
    // secret half was opened above, is converted in turn.
    crypto_sign_ed25519_pk_to_curve25519(itemBoxPublic, itemPublic.data());
    crypto_sign_ed25519_sk_to_curve25519(itemBoxSecret, itemSecret);
    const auto sealedValueKey = decode(item["encrypted_value_key"]);
    ok = ok && crypto_box_seal_open(valueKey, sealedValueKey.data(), sealedValueKey.size(),
                                    itemBoxPublic, itemBoxSecret) == 0;
    const auto cipher = decode(value);
    // The decoded value starts with its 24-byte nonce and ends with a 16-byte tag. A value of 600
    // bytes therefore decodes to 640; plain gets that size, more than is needed, and length
    // becomes 600.
    std::vector<unsigned char> plain(cipher.size());
    unsigned long long length = 0;
    ok = ok && crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &length, nullptr,
                                                          cipher.data() + 24, cipher.size() - 24,
                                                          nullptr, 0, cipher.data(), valueKey) == 0;
    // sodium_memzero is used because the compiler may drop a plain memset on arrays that are not
    // read again.
    sodium_memzero(itemSecret, sizeof itemSecret);
    sodium_memzero(boxSecret, sizeof boxSecret);
    sodium_memzero(itemBoxSecret, sizeof itemBoxSecret);
    sodium_memzero(valueKey, sizeof valueKey);
    // A failed item counts as 0 bytes, which leaves the sum short and makes the comparison in main
    // fail.
    return ok ? length : 0;
}

}  // namespace

int main() {
    const auto pair = cxcrypto::ed25519::KeyPair::generatePair();
    const identity::identity_data identity =
        identity::identity_data::from_base64({"0f8fad5b-d9cb-469f-a165-70867728950e", kKeyId,
                                              cxcrypto::helper::toBase64(pair.publicKey.span()),
                                              cxcrypto::helper::toBase64(pair.privateKey.span())},
                                             std::nullopt);

    // A locker value of a typical size.
    item::input_create_items input;
    input.value.assign(600, std::byte{'v'});
    // Creating the items is timed separately and stays out of both opening rates.
    auto start = Clock::now();
    std::vector<nlohmann::json> items;
    items.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
        nlohmann::json served =
            item::create_items::create(identity, input, std::nullopt, std::nullopt, std::nullopt);
        // The id that the identity was built with, so each item names this identity as its sharer.
        served["item_key"]["sharer_identity_key_id"] = kKeyId;
        items.push_back(std::move(served));
    }
    std::printf("created %d items in %.2f s\n", kItems, seconds(start));

    std::size_t bytes = 0;
    // Both measurements run over the same items on this thread, so their rates can be compared
    // directly.
    const Rate code = measure(items, bytes, [&](const nlohmann::json& served) {
        return item::get_decrypted_item_value(identity, served).size();
    });
    std::size_t directBytes = 0;
    const Rate direct = measure(items, directBytes, [&](const nlohmann::json& served) {
        return openDirectly(identity, served);
    });

    // Both ways must yield 10,000 * 600 = 6,000,000 bytes. This comes before the rates are
    // printed, as openings that failed early would look fast.
    if (bytes != directBytes || bytes != static_cast<std::size_t>(kItems) * input.value.size()) {
        std::printf("values differ: %zu and %zu bytes\n", bytes, directBytes);
        return 1;
    }
    std::printf(
        "opened item keys and values: %.0f items/s, %.0f items per CPU second (aim: at "
        "least 3000)\n",
        code.wall, code.cpu);
    std::printf("libsodium directly:          %.0f items/s, %.0f items per CPU second\n",
                direct.wall, direct.cpu);
    // 0.90 means that this code opens 90 items in the CPU time in which libsodium alone opens 100.
    std::printf("ratio to libsodium (CPU time): %.2f\n", code.cpu / direct.cpu);
    // The exit status tells the outcomes apart: 0 for the aim met, 1 for differing values, 2 for
    // too slow. CPU time decides, so a busy machine weighs less on the result.
    return code.cpu >= 3000 ? 0 : 2;
}
