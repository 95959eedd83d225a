/*
 * Builds the description texts of two key records, one holding Base64 texts and one holding bytes.
 * Both list the same eight values in the same order, and the two private keys go through secret(),
 * which writes a byte count instead of the content.
 */
#include "cxinterface/CXB2bData.h"

#include "Description.h"

std::string CXB2bB64Data::description() const {
    return cxinterface::Description("CXB2bB64Data", this)
        .field("organizationKeyId", organizationKeyId)
        .field("organizationPublicKeyB64", organizationPublicKeyB64)
        .field("organizationSecretPublicKeyB64", organizationSecretPublicKeyB64)
        .field("rootFolderId", rootFolderId)
        .field("rootFolderPublicKeyB64", rootFolderPublicKeyB64)
        .secret("rootFolderPrivateKeyB64", rootFolderPrivateKeyB64)
        .field("rootFolderSecretPublicKeyB64", rootFolderSecretPublicKeyB64)
        .secret("rootFolderSecretPrivateKeyB64", rootFolderSecretPrivateKeyB64)
        .text();
}

// A 64-byte private key reads rootFolderPrivateKey:64 here, while its padded Base64 text of 88
// characters reads rootFolderPrivateKeyB64:88 in the other form.
std::string CXB2bData::description() const {
    return cxinterface::Description("CXB2bData", this)
        .field("organizationKeyId", organizationKeyId)
        .field("organizationPublicKey", organizationPublicKey)
        .field("organizationSecretPublicKey", organizationSecretPublicKey)
        .field("rootFolderId", rootFolderId)
        .field("rootFolderPublicKey", rootFolderPublicKey)
        .secret("rootFolderPrivateKey", rootFolderPrivateKey)
        .field("rootFolderSecretPublicKey", rootFolderSecretPublicKey)
        .secret("rootFolderSecretPrivateKey", rootFolderSecretPrivateKey)
        .text();
}
