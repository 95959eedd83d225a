/*
 * Pads a name to whole 16-byte blocks and strips that padding again, checking each padding byte on
 * the way back.
 */
#include "internal/nametransform/Pad16.h"

namespace cryptfs::nametransform {

Bytes pad16(ByteView orig) {
    // A full block is added when the size is already a multiple of 16: 5 bytes give p = 11, 16
    // bytes give p = 16 and 32 in total.
    const size_t p = 16 - orig.size() % 16;
    Bytes out(orig.begin(), orig.end());
    out.insert(out.end(), p, static_cast<uint8_t>(p));
    return out;
}

Result<Bytes> unPad16(ByteView padded) {
    const size_t n = padded.size();
    if (n == 0) {
        return {{}, Error::Text("Empty input")};
    }
    if (n % 16 != 0) {
        return {{}, Error::Text("Unaligned size")};
    }
    const size_t p = padded[n - 1];
    if (p == 0) {
        return {{}, Error::Text("Padding cannot be zero-length")};
    }
    if (p > 16) {
        return {{}, Error::Text(fmt::format("Padding too long, padLen={} > 16", p))};
    }
    // Input that is padding alone is refused, so 16 bytes of value 16 (what pad16 makes of empty
    // data) do not decode.
    if (p >= n) {
        return {{}, Error::Text(fmt::format("Padding too long, padLen={} >= {}", p, n))};
    }
    for (size_t i = n - p; i < n; i++) {
        if (padded[i] != p) {
            return {{}, Error::Text(fmt::format("Padding byte at i={} is invalid", i))};
        }
    }
    return {Bytes(padded.begin(), padded.end() - static_cast<ptrdiff_t>(p)), {}};
}

}  // namespace cryptfs::nametransform
