#pragma once

#include "internal/cryptocore/Bytes.h"
#include "internal/cryptocore/Error.h"

namespace cryptfs::cryptocore {

// The content cipher: an AEAD whose sealed messages do not include the nonce.
// Seal and Open keep no state between calls: any number of threads may use one AEAD at once.
// Wipe must not run while calls are in flight.
class AEAD {
public:
    virtual ~AEAD() = default;

    virtual size_t NonceSize() const = 0;
    virtual size_t Overhead() const = 0;

    // Writes the sealed message (plaintext.size() + Overhead() bytes) to out, which must be that
    // large. out may not overlap the plaintext.
    virtual void SealTo(std::span<uint8_t> out, ByteView nonce, ByteView plaintext,
                        ByteView ad) const = 0;
    // Writes sealed.size() - Overhead() plaintext bytes to out, which must be that large (0 when
    // the message is shorter than the overhead). On an error the bytes of out are undefined,
    // except that a backend that decodes by force leaves the unauthenticated plaintext there.
    virtual Error OpenTo(std::span<uint8_t> out, ByteView nonce, ByteView sealed,
                         ByteView ad) const = 0;

    // Zeroes and drops the key copy; later calls stop the process.
    virtual void Wipe() = 0;

    // Appends the sealed message to dst (in place when dst has the room).
    void Seal(Bytes& dst, ByteView nonce, ByteView plaintext, ByteView ad) const;
    // Appends the plaintext to dst; on an error dst keeps its old content, except that a
    // forced decode appends the unauthenticated bytes and returns the error.
    Error Open(Bytes& dst, ByteView nonce, ByteView sealed, ByteView ad) const;

protected:
    // Whether a failed Open still hands out its bytes.
    virtual bool keepsBytesOnAuthFailure() const { return false; }
};

}  // namespace cryptfs::cryptocore
