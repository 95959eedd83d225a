/*
 * Produces the description texts of an item key, a pending share and a locker item. Each method
 * chains one call per field on a temporary Description and ends with text(), which closes the text
 * and hands it over. The type of a member picks the describe overload, so an empty optional prints
 * (null) and a list prints in parentheses. The labels are string literals: renaming a member
 * leaves its label as it was, and a new member shows up only once a call is added for it.
 */
#include "cxinterface/CXLockerItem.h"

#include "Description.h"

// The order of the calls is the order in the text. Texts are neither quoted nor escaped, so one
// that holds a space and a colon can look like a further field.
std::string CXItemKey::description() const {
    return cxinterface::Description("CXItemKey", this)
        .field("email", email)
        .field("organizationUserStatus", organizationUserStatus)
        .field("identityKeyId", identityKeyId)
        .field("sharerEmail", sharerEmail)
        .field("sharerOrganizationUserStatus", sharerOrganizationUserStatus)
        .field("sharerIdentityKeyId", sharerIdentityKeyId)
        .field("encryptedItemPrivateKey", encryptedItemPrivateKey)
        .field("status", status)
        .field("itemSignature", itemSignature)
        .field("sharerSignature", sharerSignature)
        .field("dekInfo", dekInfo)
        .field("version", version)
        .field("updatedAt", updatedAt)
        .field("deletedAt", deletedAt)
        .field("itemAcls", itemAcls)
        .field("folderId", folderId)
        .field("publicKey", publicKey)
        .field("sharerUserId", sharerUserId)
        .field("userId", userId)
        .field("encryptedSecretPrivateKey", encryptedSecretPrivateKey)
        .field("secretSignature", secretSignature)
        .field("itemSecretSignature", itemSecretSignature)
        .field("secretSharerSignature", secretSharerSignature)
        .text();
}

std::string CXPendingShare::description() const {
    return cxinterface::Description("CXPendingShare", this)
        .field("identityKeyId", identityKeyId)
        .field("email", email)
        .field("signature", signature)
        .field("deletedAt", deletedAt)
        .field("dekInfo", dekInfo)
        .field("version", version)
        .field("acls", acls)
        .text();
}

// The address of the object is part of the text, so two equal items at different addresses give
// different descriptions; do not compare items this way.
std::string CXLockerItem::description() const {
    return cxinterface::Description("CXLockerItem", this)
        .field("itemId", itemId)
        .field("encryptedValueKey", encryptedValueKey)
        .field("publicKey", publicKey)
        .field("valueSignature", valueSignature)
        .field("editorSignature", editorSignature)
        .field("dekInfo", dekInfo)
        .field("version", version)
        .field("valueVersion", valueVersion)
        .field("updateAt", updateAt)
        .field("deletedAt", deletedAt)
        .field("lastUsedAt", lastUsedAt)
        .field("itemKey", itemKey)
        .field("keys", keys)
        .field("pendingShares", pendingShares)
        .field("editorIdentityKeyId", editorIdentityKeyId)
        .field("organizationKeyUuid", organizationKeyUuid)
        .field("secretVersion", secretVersion)
        .field("secretPublicKey", secretPublicKey)
        .field("encryptedSecretKey", encryptedSecretKey)
        .field("secret", secret)
        .field("secretEditorSignature", secretEditorSignature)
        .field("secretSignature", secretSignature)
        .field("valueSecretSignature", valueSecretSignature)
        .text();
}
