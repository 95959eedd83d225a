/*
 * Copies key material into a byte vector and zeroes it on destruction.
 */
#include "cxbridge/SecretVector.h"

#include <sodium.h>

namespace bridge {

SecretVector::SecretVector(const CXSecretBytes& secret)
    : m_bytes(secret.bytes().begin(), secret.bytes().end()) {}

SecretVector::~SecretVector() {
    wipe();
}

void wipe(void* data, std::size_t size) noexcept {
    sodium_memzero(data, size);
}

void SecretVector::wipe() noexcept {
    // The qualifier is needed: inside the class, plain wipe finds only the member, which takes no
    // arguments.
    bridge::wipe(m_bytes.data(), m_bytes.size());
}

}  // namespace bridge
