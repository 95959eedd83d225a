/*
 * Reads and writes the item record in its strict and lenient forms from one template. Tables pair
 * each plain text or date key with the member that holds it, and both directions loop over the
 * same tables, so a key added there is handled by read and write alike. The nested records and
 * lists are named by hand in each direction and must be kept in step.
 */
#include "api/records/LockerItem.h"

#include <array>
#include <utility>

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace api {

namespace {

template <typename Item>
using TextMember = std::pair<std::string_view, std::string Item::*>;
template <typename Item>
using OptionalTextMember = std::pair<std::string_view, std::optional<std::string> Item::*>;

// A function template, because the member pointers depend on which form of the item is used. Table
// order decides which fault is reported first: an empty object fails on "item_id".
template <typename Item>
auto requiredTexts() {
    return std::to_array<TextMember<Item>>({
        {"item_id", &Item::id},
        {"value", &Item::value},
        {"encrypted_value_key", &Item::encryptedValueKey},
        {"type", &Item::type},
        {"public_key", &Item::publicKey},
        {"value_signature", &Item::valueSignature},
        {"editor_signature", &Item::editorSignature},
        {"dek_info", &Item::dekInfo},
        {"version", &Item::version},
        {"value_version", &Item::valueVersion},
    });
}

// Separate from the texts because the member type comes from the form and because read skips this
// table for the lenient form.
template <typename Item>
auto dates() {
    return std::to_array<std::pair<std::string_view, std::optional<typename Item::Date> Item::*>>({
        {"updated_at", &Item::updatedAt},
        {"deleted_at", &Item::deletedAt},
        {"last_used_at", &Item::lastUsedAt},
    });
}

// "item_deleted_at" belongs here and not in dates(), so both forms read it, as unchecked text.
template <typename Item>
auto optionalTexts() {
    return std::to_array<OptionalTextMember<Item>>({
        {"item_deleted_at", &Item::itemDeletedAt},
        {"secret", &Item::secret},
        {"encrypted_secret_key", &Item::encryptedSecretKey},
        {"secret_public_key", &Item::secretPublicKey},
        {"secret_signature", &Item::secretSignature},
        {"secret_editor_signature", &Item::secretEditorSignature},
        {"value_secret_signature", &Item::valueSecretSignature},
        {"secret_version", &Item::secretVersion},
        {"organization_key_uuid", &Item::organizationKeyId},
        {"organization_encrypted_item_private_key", &Item::organizationEncryptedItemPrivateKey},
        {"organization_encrypted_secret_private_key", &Item::organizationEncryptedSecretPrivateKey},
        {"organization_item_signature", &Item::organizationItemSignature},
        {"organization_secret_signature", &Item::organizationSecretSignature},
    });
}

}  // namespace

template <typename Form>
BasicLockerItem<Form> BasicLockerItem<Form>::read(const JsonObjectReader& r) {
    BasicLockerItem item;
    for (const auto& [key, member] : requiredTexts<BasicLockerItem>()) {
        // Throws on the first missing or mistyped key, so no partly filled item gets out. A null
        // counts as mistyped: "value": null gives "expected text, got null".
        item.*member = r.required<std::string>(key);
    }
    item.itemKey = r.required<BasicLockerItemKey<Form>>("item_key");
    item.keys = r.optional<std::vector<BasicLockerKey<Form>>>("keys");
    item.pendingShares = r.optional<std::vector<BasicPendingShare<Form>>>("pending_shares");
    // Decided at compile time, so the lenient form never asks the reader for a date and a
    // malformed one cannot fail the item. Its date members stay absent after a read.
    if constexpr (!Form::kLenient) {
        for (const auto& [key, member] : dates<BasicLockerItem>()) {
            item.*member = r.optional<Date>(key);
        }
    }
    for (const auto& [key, member] : optionalTexts<BasicLockerItem>()) {
        item.*member = r.optional<std::string>(key);
    }
    item.organizationItemKey = r.optional<BasicOrganizationItemKey<Form>>("organization_key");
    return item;
}

template <typename Form>
void BasicLockerItem<Form>::write(JsonObjectWriter& w) const {
    for (const auto& [key, member] : requiredTexts<BasicLockerItem>()) {
        w.required(key, this->*member);
    }
    w.required("item_key", itemKey);
    // Absent lists are omitted while empty ones are written as [], which keeps the two apart on a
    // later read.
    w.optional("keys", keys);
    w.optional("pending_shares", pendingShares);
    // Not guarded by the form, unlike in read: a lenient item writes dates that were set in code,
    // though reading the result back drops them.
    for (const auto& [key, member] : dates<BasicLockerItem>()) {
        w.optional(key, this->*member);
    }
    for (const auto& [key, member] : optionalTexts<BasicLockerItem>()) {
        w.optional(key, this->*member);
    }
    w.optional("organization_key", organizationItemKey);
}

// The coding members only: the rights apply to the strict form alone.
template LockerItem LockerItem::read(const JsonObjectReader&);
template void LockerItem::write(JsonObjectWriter&) const;
// The template bodies are in this source file, so other sources can link only to the forms
// instantiated here; a new form needs its own read and write lines.
template NoShareLockerItem NoShareLockerItem::read(const JsonObjectReader&);
template void NoShareLockerItem::write(JsonObjectWriter&) const;

}  // namespace api
