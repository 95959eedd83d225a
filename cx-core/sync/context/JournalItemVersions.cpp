/*
 * Converts a locker's item versions between the in-memory form, with typed signatures, and journal
 * records, where signatures are raw bytes. Saving joins the superseded signatures into one byte
 * string without separators or a count, and loading cuts that string at multiples of the signature
 * size, so both directions depend on the same fixed size and order.
 */
#include "context/JournalItemVersions.h"

#include <cstring>
#include <optional>
#include <span>
#include <utility>

#include "sync/journal/Journal.h"

namespace cxcore::sync {

namespace {

using Signature = cxcrypto::Ed25519Signature;

std::optional<Signature> signatureFrom(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != Signature::kSize) {
        return std::nullopt;
    }
    Signature signature;
    std::memcpy(signature.data(), bytes.data(), Signature::kSize);
    return signature;
}

void appendSignature(std::vector<std::uint8_t>& out, const Signature& signature) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(signature.data());
    out.insert(out.end(), bytes, bytes + Signature::kSize);
}

}  // namespace

JournalItemVersions::JournalItemVersions(std::shared_ptr<cxsync::journal::Journal> journal)
    : m_journal(std::move(journal)) {}

std::vector<vaults_v2::ItemVersionStore::Item> JournalItemVersions::load() const {
    std::vector<Item> items;
    for (const auto& record : m_journal->getItemVersions()) {
        const auto signature = signatureFrom(record.signature);
        // An empty superseded string passes, as its remainder is 0, and gives an item without
        // superseded signatures. With the 64 bytes of an Ed25519 signature, 192 bytes give three
        // and 100 bytes drop the row.
        if (!signature || record.superseded.size() % Signature::kSize != 0) {
            continue;
        }
        Item item{record.itemId, record.version, *signature, {}};
        for (std::size_t at = 0; at < record.superseded.size(); at += Signature::kSize) {
            // The dereference cannot meet an empty optional: the remainder check above makes this
            // slice exactly one signature long.
            item.superseded.push_back(
                *signatureFrom(std::span(record.superseded).subspan(at, Signature::kSize)));
        }
        items.push_back(std::move(item));
    }
    return items;
}

void JournalItemVersions::save(const Item& item) {
    cxsync::journal::ItemVersionRecord record{item.itemId, item.version, {}, {}};
    appendSignature(record.signature, item.signature);
    for (const auto& replaced : item.superseded) {
        appendSignature(record.superseded, replaced);
    }
    m_journal->setItemVersion(record);
}

}  // namespace cxcore::sync
