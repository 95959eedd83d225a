/*
 * Implements the appending calls on top of the virtual SealTo and OpenTo, by growing dst and
 * passing them just the new tail.
 */
#include "internal/cryptocore/AEAD.h"

namespace cryptfs::cryptocore {

void AEAD::Seal(Bytes& dst, ByteView nonce, ByteView plaintext, ByteView ad) const {
    const size_t old = dst.size();
    dst.resize(old + plaintext.size() + Overhead());
    SealTo(std::span<uint8_t>(dst).subspan(old), nonce, plaintext, ad);
}

Error AEAD::Open(Bytes& dst, ByteView nonce, ByteView sealed, ByteView ad) const {
    const size_t old = dst.size();
    // Too short a message gives 0 here instead of a wrapped size_t; OpenTo still runs and decides
    // the error.
    const size_t n = sealed.size() >= Overhead() ? sealed.size() - Overhead() : 0;
    dst.resize(old + n);
    Error err = OpenTo(std::span<uint8_t>(dst).subspan(old), nonce, sealed, ad);
    if (err.failed() && !(err.IsAuth() && keepsBytesOnAuthFailure())) {
        dst.resize(old);
    }
    return err;
}

}  // namespace cryptfs::cryptocore
