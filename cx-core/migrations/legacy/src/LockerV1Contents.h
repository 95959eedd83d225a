#pragma once

#include <QFile>
#include <cstddef>
#include <vector>

#include "cxcrypto/BaseKey.h"

namespace cxcore {

// Decrypts from the input's position to 16 bytes before its end, in pieces of at most 4096 bytes,
// into the output, then verifies the 16-byte tag that ends the input. The plaintext reaches the
// output before the tag is checked: after a failure the caller discards the output.
// Raises CxCoreException FailedToDecryptLockerV1File for short reads or writes and
// CryptoException when the tag does not authenticate.
void decryptLockerV1FileContents(const cxcrypto::Aes128Key& key,
                                 const std::vector<std::byte>& initializationVector, QFile& input,
                                 QFile& output);

}  // namespace cxcore
