#pragma once

#include "cxrecords/B2bData.h"

namespace cxcore {

// What the core requires of organisation keys before it takes them into the session. The first
// failing check raises; nothing is kept either way.
//
// Base64 form: all eight texts present (core error 2025 "B2B keys not provided when user set B2B
// mode", nothing decoded), then the six keys decoded in field order (CryptoException 2000), then
// each private key must be the one its public key belongs to (core error 1008). The identifiers
// are not checked in this form.
void checkOrganizationKeys(const B2bB64Data& keys);

// Bytes form: the six keys' lengths in field order, 32 for public and 64 for private keys
// (CryptoException 1006 "Invalid length of input. Required {}, provided {}"), then each private
// key against its public key (core error 1008), then the organisation key id and the root folder
// id as UUIDs (core error 1008 "Invalid format of {} input. Reason: {}").
void checkOrganizationKeys(const B2bData& keys);

}  // namespace cxcore
