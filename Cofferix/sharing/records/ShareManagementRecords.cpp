/*
 * Reads and writes the JSON bodies for removing recipients, leaving a shared item and listing
 * shares. A removal element nests Key and Pending objects, which convert themselves when its two
 * lists are read or written. The signature passes through as plain text; nothing here computes or
 * checks it.
 */
#include "sharing/records/ShareManagementRecords.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace api {

using DeleteElement = DeleteUserFromSharedLockerRequestBodyElement;

DeleteElement::Key DeleteElement::Key::read(const JsonObjectReader& r) {
    return {r.required<std::string>("identity_key_id")};
}

void DeleteElement::Key::write(JsonObjectWriter& w) const {
    w.required("identity_key_id", identityKeyID);
}

DeleteElement::Pending DeleteElement::Pending::read(const JsonObjectReader& r) {
    return {r.required<std::string>("email")};
}

void DeleteElement::Pending::write(JsonObjectWriter& w) const {
    w.required("email", email);
}

DeleteElement DeleteElement::read(const JsonObjectReader& r) {
    // Positional again: the first three values are all strings, so exchanging two would compile
    // and put an id where the signature belongs.
    return {r.required<std::string>("item_id"), r.required<std::string>("identity_key_id"),
            r.required<std::string>("action_signature"), r.required<std::vector<Key>>("keys"),
            r.required<std::vector<Pending>>("pending")};
}

void DeleteElement::write(JsonObjectWriter& w) const {
    w.required("item_id", itemID);
    w.required("identity_key_id", identityKeyID);
    w.required("action_signature", actionSignature);
    // Both lists are written even when empty: removing one invited address gives "keys": [] beside
    // a filled "pending".
    w.required("keys", keys);
    w.required("pending", pending);
}

LeaveFromSharedLockerRequestBodyElement LeaveFromSharedLockerRequestBodyElement::read(
    const JsonObjectReader& r) {
    return {r.required<std::string>("item_id"), r.required<std::string>("identity_key_id"),
            r.required<std::string>("action_signature")};
}

void LeaveFromSharedLockerRequestBodyElement::write(JsonObjectWriter& w) const {
    w.required("item_id", itemID);
    w.required("identity_key_id", identityKeyID);
    w.required("action_signature", actionSignature);
}

GetSharesRequestBody GetSharesRequestBody::read(const JsonObjectReader& r) {
    // Absent keys stay nullopt, so an empty object reads as a body with no parameters. The ids are
    // read as 64-bit integers and stay exact above 2^53.
    return {r.optional<std::int64_t>("sharer_user_id"),
            r.optional<std::int64_t>("receiver_user_id"), r.optional<bool>("with_keys")};
}

void GetSharesRequestBody::write(JsonObjectWriter& w) const {
    w.optional("sharer_user_id", sharerUserId);
    w.optional("receiver_user_id", receiverUserId);
    w.optional("with_keys", withKeys);
}

}  // namespace api
