/*
 * Copies the two B2B records field by field between their interface and core forms. Each toCore
 * and fromCore builds the target in one constructor call, while the overloads of convert pick the
 * rule for a field from its type. No state is kept and the source record is left unchanged.
 */
#include "cxbridge/B2bDataBridge.h"

#include "cxbridge/Convert.h"

namespace bridge {

// Arguments are matched by position, so their order must follow the constructor of the target
// type. Neighbouring fields of the same type could be swapped without a compile error.
cxcore::B2bB64Data B2bB64Data::toCore(const CXB2bB64Data& record) {
    return cxcore::B2bB64Data(
        convert(record.organizationKeyId), convert(record.organizationPublicKeyB64),
        convert(record.organizationSecretPublicKeyB64), convert(record.rootFolderId),
        convert(record.rootFolderPublicKeyB64), convert(record.rootFolderPrivateKeyB64),
        convert(record.rootFolderSecretPublicKeyB64),
        convert(record.rootFolderSecretPrivateKeyB64));
}

CXB2bB64Data B2bB64Data::fromCore(const cxcore::B2bB64Data& record) {
    return CXB2bB64Data(convert(record.organizationKeyId), convert(record.organizationPublicKeyB64),
                        convert(record.organizationSecretPublicKeyB64),
                        convert(record.rootFolderId), convert(record.rootFolderPublicKeyB64),
                        convert(record.rootFolderPrivateKeyB64),
                        convert(record.rootFolderSecretPublicKeyB64),
                        convert(record.rootFolderSecretPrivateKeyB64));
}

// Same field order as the B64 record. A new field has to be added in both directions, or it is
// lost on a round trip.
cxcore::B2bData B2bData::toCore(const CXB2bData& record) {
    return cxcore::B2bData(
        convert(record.organizationKeyId), convert(record.organizationPublicKey),
        convert(record.organizationSecretPublicKey), convert(record.rootFolderId),
        convert(record.rootFolderPublicKey), convert(record.rootFolderPrivateKey),
        convert(record.rootFolderSecretPublicKey), convert(record.rootFolderSecretPrivateKey));
}

CXB2bData B2bData::fromCore(const cxcore::B2bData& record) {
    return CXB2bData(convert(record.organizationKeyId), convert(record.organizationPublicKey),
                     convert(record.organizationSecretPublicKey), convert(record.rootFolderId),
                     convert(record.rootFolderPublicKey), convert(record.rootFolderPrivateKey),
                     convert(record.rootFolderSecretPublicKey),
                     convert(record.rootFolderSecretPrivateKey));
}

}  // namespace bridge
