/*
 * Builds JSON documents of an item, its keys and its pending shares. fullItem nests the results of
 * fullItemKey and fullPendingShare, and their byte fields come from b64OfSize, which keeps one
 * call counter for all of them. Texts and numbers are fixed while byte fields change from one
 * document to the next, so a test must keep the document it compares with rather than build it
 * again.
 */
#include "support/ItemDocuments.h"

#include <vector>

#include "support/Sodium.h"

namespace vaultstest {

std::string b64OfSize(std::size_t size) {
    static unsigned counter = 0;
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The cast keeps the value modulo 256: the first call with size 3 gives 0, 7, 14 and the
        // second 31, 38, 45. As 31 is odd, the starting byte repeats only after 256 calls.
        bytes[i] = static_cast<unsigned char>(counter * 31 + i * 7);
    }
    ++counter;
    return toB64(bytes);
}

nlohmann::json fullItemKey() {
    // 112 bytes is a 64-byte Ed25519 secret key plus the 48 bytes a sealed box adds. The two plain
    // strings of item_acls become a JSON array, because nlohmann makes an object only when every
    // element is itself a pair that starts with a string.
    return {{"email", "reader@example.com"},
            {"organization_user_status", "active"},
            {"identity_key_id", "7c9e6679-7425-40de-944b-e07fc1f90ae7"},
            {"sharer_email", "owner@example.com"},
            {"sharer_organization_user_status", "active"},
            {"sharer_identity_key_id", "0f8fad5b-d9cb-469f-a165-70867728950e"},
            {"encrypted_item_private_key", b64OfSize(112)},
            {"status", "accepted"},
            {"item_signature", b64OfSize(64)},
            {"sharer_signature", b64OfSize(64)},
            {"dek_info", "XChaCha20-Poly1305-IETF"},
            {"version", "1.2.0"},
            {"updated_at", "2026-12-01 10:00:00.000001"},
            {"deleted_at", "2026-12-02 10:00:00.000001"},
            {"item_acls", {"user", "readonly"}},
            {"folder_id", "886313e1-3b8a-5372-9b90-0c9aee199e5d"},
            {"public_key", b64OfSize(32)},
            {"sharer_user_id", 42},
            {"user_id", 43},
            {"encrypted_secret_private_key", b64OfSize(112)},
            {"secret_signature", b64OfSize(64)},
            {"item_secret_signature", b64OfSize(64)},
            {"secret_sharer_signature", b64OfSize(64)}};
}

nlohmann::json fullPendingShare() {
    return {{"identity_key_id", "16fd2706-8baf-433b-82eb-8c7fada847da"},
            {"email", "invited@example.com"},
            {"signature", b64OfSize(64)},
            {"deleted_at", "2026-12-03 10:00:00.000001"},
            {"dek_info", "XChaCha20-Poly1305-IETF"},
            {"version", "1.2.0"},
            {"acls", {"readonly"}}};
}

nlohmann::json fullItem() {
    // The timestamps of the item itself differ in their last digit, so a reader that swaps two of
    // them is noticed. fullItemKey runs three times, giving keys with equal identifiers but
    // different bytes.
    return {{"item_id", "3f2504e0-4f89-41d3-9a0c-0305e82c3301"},
            {"value", b64OfSize(57)},
            {"encrypted_value_key", b64OfSize(80)},
            {"type", "folder"},
            {"public_key", b64OfSize(32)},
            {"value_signature", b64OfSize(64)},
            {"editor_signature", b64OfSize(64)},
            {"dek_info", "XChaCha20-Poly1305-IETF"},
            {"version", "1.2.0"},
            {"value_version", "2026-12-01 10:00:00.000001"},
            {"updated_at", "2026-12-01 10:00:00.000002"},
            {"deleted_at", "2026-12-01 10:00:00.000003"},
            {"last_used_at", "2026-12-01 10:00:00.000004"},
            {"item_key", fullItemKey()},
            {"keys", {fullItemKey(), fullItemKey()}},
            {"pending_shares", {fullPendingShare()}},
            {"editor_identity_key_id", "0f8fad5b-d9cb-469f-a165-70867728950e"},
            {"organization_key_uuid", "16fd2706-8baf-433b-82eb-8c7fada847da"},
            {"secret_version", "2026-12-01 10:00:00.000005"},
            {"secret_public_key", b64OfSize(32)},
            {"encrypted_secret_key", b64OfSize(80)},
            {"secret", b64OfSize(42)},
            {"secret_editor_signature", b64OfSize(64)},
            {"secret_signature", b64OfSize(64)},
            {"value_secret_signature", b64OfSize(64)}};
}

}  // namespace vaultstest
