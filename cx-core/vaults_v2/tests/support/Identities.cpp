#include "support/Identities.h"

namespace vaultstest {

using namespace zkapi::vaults_v2::identity;

input_identity_data_b64 TestIdentity::input() const {
    return {kIdentityId, kIdentityKeyId, toB64(keys.publicKey), toB64(keys.secretKey)};
}

std::optional<input_b2b_data_b64> TestIdentity::b2bInput() const {
    if (!organization) {
        return std::nullopt;
    }
    return input_b2b_data_b64{kOrganizationKeyId,
                              toB64(organization->publicKey),
                              toB64(organizationSecret->publicKey),
                              kRootFolderId,
                              toB64(rootFolder->publicKey),
                              toB64(rootFolder->secretKey),
                              toB64(rootFolderSecret->publicKey),
                              toB64(rootFolderSecret->secretKey)};
}

identity_data TestIdentity::data() const {
    return identity_data::from_base64(input(), b2bInput());
}

TestIdentity personalIdentity() {
    return TestIdentity{newSigningPair()};
}

TestIdentity businessIdentity() {
    return TestIdentity{newSigningPair(), newSigningPair(), newSigningPair(), newSigningPair(),
                        newSigningPair()};
}

}  // namespace vaultstest
