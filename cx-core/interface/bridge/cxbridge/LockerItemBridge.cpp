/*
 * Converts locker items, their keys and their pending shares between the interface records and the
 * core records. Each method is stateless: it reads a const record, converts the fields one by one
 * and passes them to the other type's constructor by position. The two directions of a pair list
 * the fields in the same order, so a round trip puts each value back in its own field. A new field
 * has to be added to both methods at the place its constructor expects.
 */
#include "cxbridge/LockerItemBridge.h"

#include "cxbridge/Convert.h"

namespace bridge {

// The 23 arguments must follow the constructor's order. Swapping two whose types convert to each
// other, such as secretSignature and itemSecretSignature, would still compile and silently
// exchange the values. The sharer's email, status and identity key id (4 to 6) repeat the order of
// the first three.
cxcore::ItemKey ItemKey::toCore(const CXItemKey& record) {
    return cxcore::ItemKey(
        convert(record.email), convert(record.organizationUserStatus),
        convert(record.identityKeyId), convert(record.sharerEmail),
        convert(record.sharerOrganizationUserStatus), convert(record.sharerIdentityKeyId),
        convert(record.encryptedItemPrivateKey), convert(record.status),
        convert(record.itemSignature), convert(record.sharerSignature), convert(record.dekInfo),
        convert(record.version), convert(record.updatedAt), convert(record.deletedAt),
        convert(record.itemAcls), convert(record.folderId), convert(record.publicKey),
        convert(record.sharerUserId), convert(record.userId),
        convert(record.encryptedSecretPrivateKey), convert(record.secretSignature),
        convert(record.itemSecretSignature), convert(record.secretSharerSignature));
}

CXItemKey ItemKey::fromCore(const cxcore::ItemKey& record) {
    return CXItemKey(convert(record.email), convert(record.organizationUserStatus),
                     convert(record.identityKeyId), convert(record.sharerEmail),
                     convert(record.sharerOrganizationUserStatus),
                     convert(record.sharerIdentityKeyId), convert(record.encryptedItemPrivateKey),
                     convert(record.status), convert(record.itemSignature),
                     convert(record.sharerSignature), convert(record.dekInfo),
                     convert(record.version), convert(record.updatedAt), convert(record.deletedAt),
                     convert(record.itemAcls), convert(record.folderId), convert(record.publicKey),
                     convert(record.sharerUserId), convert(record.userId),
                     convert(record.encryptedSecretPrivateKey), convert(record.secretSignature),
                     convert(record.itemSecretSignature), convert(record.secretSharerSignature));
}

// The order differs from ItemKey: identityKeyId comes before email here, and deletedAt comes
// before dekInfo and version instead of after them. Argument lists can't be copied from one
// converter to the other.
cxcore::PendingShare PendingShare::toCore(const CXPendingShare& record) {
    return cxcore::PendingShare(convert(record.identityKeyId), convert(record.email),
                                convert(record.signature), convert(record.deletedAt),
                                convert(record.dekInfo), convert(record.version),
                                convert(record.acls));
}

CXPendingShare PendingShare::fromCore(const cxcore::PendingShare& record) {
    return CXPendingShare(convert(record.identityKeyId), convert(record.email),
                          convert(record.signature), convert(record.deletedAt),
                          convert(record.dekInfo), convert(record.version), convert(record.acls));
}

// The signatures don't follow one pattern. valueSignature (4) comes before editorSignature (5),
// but secretEditorSignature (21) comes before secretSignature (22), with valueSecretSignature last
// (23). The timestamp is updateAt here and updatedAt in ItemKey.
cxcore::LockerItem LockerItem::toCore(const CXLockerItem& record) {
    return cxcore::LockerItem(
        convert(record.itemId), convert(record.encryptedValueKey), convert(record.publicKey),
        convert(record.valueSignature), convert(record.editorSignature), convert(record.dekInfo),
        convert(record.version), convert(record.valueVersion), convert(record.updateAt),
        convert(record.deletedAt), convert(record.lastUsedAt), convert(record.itemKey),
        convert(record.keys), convert(record.pendingShares), convert(record.editorIdentityKeyId),
        convert(record.organizationKeyUuid), convert(record.secretVersion),
        convert(record.secretPublicKey), convert(record.encryptedSecretKey), convert(record.secret),
        convert(record.secretEditorSignature), convert(record.secretSignature),
        convert(record.valueSecretSignature));
}

// Argument evaluation order is unspecified in C++, so no conversion may depend on another having
// run first. If one throws, no record is returned.
CXLockerItem LockerItem::fromCore(const cxcore::LockerItem& record) {
    return CXLockerItem(
        convert(record.itemId), convert(record.encryptedValueKey), convert(record.publicKey),
        convert(record.valueSignature), convert(record.editorSignature), convert(record.dekInfo),
        convert(record.version), convert(record.valueVersion), convert(record.updateAt),
        convert(record.deletedAt), convert(record.lastUsedAt), convert(record.itemKey),
        convert(record.keys), convert(record.pendingShares), convert(record.editorIdentityKeyId),
        convert(record.organizationKeyUuid), convert(record.secretVersion),
        convert(record.secretPublicKey), convert(record.encryptedSecretKey), convert(record.secret),
        convert(record.secretEditorSignature), convert(record.secretSignature),
        convert(record.valueSecretSignature));
}

}  // namespace bridge
