#pragma once

#include <string>
#include <string_view>

#include "internal/cryptocore/Bytes.h"
#include "internal/cryptocore/Error.h"

namespace cryptfs::nametransform {

// URL-safe Base64 (RFC 4648 section 5), with or without "=" padding. Decoding is strict: a
// text with characters outside the alphabet, wrong padding or non-zero spare bits is refused,
// so every byte string has exactly one text.
class Base64 {
public:
    explicit Base64(bool padded) : m_padded(padded) {}
    std::string Encode(ByteView data) const;
    Result<Bytes> Decode(std::string_view text) const;

private:
    bool m_padded;
};

}  // namespace cryptfs::nametransform
