/*
 * Converts bytes to and from Base64 and hexadecimal text, and supplies wiping, comparing and
 * length-error functions for fixed-size data. Base64 goes through libsodium, which a static
 * initialiser readies at load, except in the in-place encoder, which does its own bit arithmetic.
 * Decoding into a vector sizes the result from the text, while the decoders in detail fill a
 * buffer of fixed size and reject text that does not match it exactly.
 */
#include "cxcrypto/Helper.h"

#include <fmt/format.h>
#include <sodium.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "cxcrypto/BaseKey.h"
#include "cxcrypto/CryptoException.h"

namespace cxcrypto {
namespace {

// libsodium is made ready once, when the library is loaded. This unit is linked by every user
// of key types, so the initialiser cannot be left out of a static link.
[[maybe_unused]] const bool g_sodiumReady = [] {
    // sodium_init() returns 1 when the library was already initialised, so only a negative result
    // is a failure. An exception leaving a static initialiser could not be caught by any caller,
    // hence the message and the abort.
    if (sodium_init() < 0) {
        std::fputs("cxcrypto: libsodium could not be initialised\n", stderr);
        std::abort();
    }
    return true;
}();

constexpr int kVariant = sodium_base64_VARIANT_ORIGINAL;

int sodiumVariant(helper::Base64Variant variant) {
    return variant == helper::Base64Variant::urlSafe ? sodium_base64_VARIANT_URLSAFE
                                                     : sodium_base64_VARIANT_ORIGINAL;
}

}  // namespace

namespace detail {

void secureZero(void* data, std::size_t size) noexcept {
    sodium_memzero(data, size);
}

// The time taken depends on size alone, not on where the first difference lies, so secrets can be
// compared without revealing a matching prefix.
bool constantTimeEqual(const void* a, const void* b, std::size_t size) noexcept {
    return sodium_memcmp(a, b, size) == 0;
}

void throwInvalidInputLength(std::size_t required, std::size_t provided) {
    throw CryptoException(
        CryptoException::InvalidInputLength,
        fmt::format("Invalid length of input. Required {}, provided {}", required, provided));
}

std::string toHex(std::span<const std::byte> bytes) {
    return helper::toHexString(bytes);
}

}  // namespace detail

namespace helper {

int hexDigitValue(char c) noexcept {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string toBase64(std::span<const std::byte> bytes) {
    return toBase64(bytes, Base64Variant::standard);
}

std::string toBase64(std::span<const std::byte> bytes, Base64Variant variant) {
    const int sodium = sodiumVariant(variant);
    // The macro's length counts a terminating NUL: one byte needs 5 characters, four of text and
    // the NUL. The text is cut at the first NUL below, which Base64 itself cannot contain.
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium), '\0');
    sodium_bin2base64(text.data(), text.size(),
                      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), sodium);
    text.resize(text.find('\0'));
    return text;
}

std::string toBase64(std::string_view text) {
    return toBase64(std::as_bytes(std::span(text.data(), text.size())));
}

std::size_t base64Length(std::size_t size) noexcept {
    // Rounds up to whole groups of three: 0 bytes give 0, 1 to 3 give 4, and 4 give 8.
    return (size + 2) / 3 * 4;
}

void toBase64InPlace(std::span<char> room, std::size_t size) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (room.size() != base64Length(size)) {
        throw std::invalid_argument("Base64 room does not fit the bytes");
    }
    // Room past size holds no input, so it counts as zero bits. The cast to unsigned char keeps
    // bytes from 0x80 up from being sign-extended into the other bytes of the group.
    const auto byteAt = [&](std::size_t i) {
        return i < size ? static_cast<unsigned char>(room[i]) : 0u;
    };
    // From the last group back: group g reads bytes [3g, 3g + 3) and writes [4g, 4g + 4), which
    // lies at or after every byte a group before it still has to read.
    for (std::size_t group = room.size() / 4; group-- > 0;) {
        const std::size_t in = 3 * group;
        // All three bytes are gathered before any write, since a group may overlap its own output:
        // group 0 reads and writes from offset 0. "Man" becomes 0x4d616e, whose six-bit parts 19,
        // 22, 5 and 46 give "TWFu".
        const unsigned value = byteAt(in) << 16 | byteAt(in + 1) << 8 | byteAt(in + 2);
        char* out = room.data() + 4 * group;
        // With size 4, group 1 starts at byte 3 and has one real byte, so both tests fail and it
        // ends in "==".
        out[3] = in + 2 < size ? kAlphabet[value & 0x3f] : '=';
        out[2] = in + 1 < size ? kAlphabet[(value >> 6) & 0x3f] : '=';
        out[1] = kAlphabet[(value >> 12) & 0x3f];
        out[0] = kAlphabet[(value >> 18) & 0x3f];
    }
}

std::string toHexString(std::span<const std::byte> bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * bytes.size());
    for (std::byte b : bytes) {
        const auto value = std::to_integer<unsigned>(b);
        text.push_back(kDigits[value >> 4]);
        text.push_back(kDigits[value & 0xf]);
    }
    return text;
}

std::vector<std::byte> fromBase64(std::string_view text) {
    return fromBase64(text, Base64Variant::standard);
}

std::vector<std::byte> fromBase64(std::string_view text, Base64Variant variant) {
    // Room for any text, even one whose length is no multiple of 4: 8 characters get 9 bytes and
    // decode to at most 6.
    std::vector<std::byte> out(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), "", &length, nullptr, sodiumVariant(variant)) != 0) {
        sodium_memzero(out.data(), out.size());
        throw CryptoException(CryptoException::Base64DecodeFailed, "Decode from base64 failed");
    }
    out.resize(length);
    return out;
}

std::vector<std::byte> fromBase64(std::span<const std::byte> text) {
    return fromBase64(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

namespace detail {

// Text holding more than out fails inside libsodium, as does anything left after the Base64,
// because no end pointer is passed. On failure out is zeroed, so no partly decoded key remains.
void fromBase64Into(std::string_view text, std::span<std::byte> out) {
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), nullptr, &length, nullptr, kVariant) != 0) {
        cxcrypto::detail::secureZero(out.data(), out.size());
        throw CryptoException(CryptoException::Base64DecodeFailed, "Decode from base64 failed");
    }
    // Shorter text decodes without error: 32 characters without padding yield 24 bytes, too few
    // for a 32-byte key.
    if (length < out.size()) {
        cxcrypto::detail::secureZero(out.data(), out.size());
        throw CryptoException(CryptoException::Base64DecodeFailed,
                              "Not enough data to fill buffer while decoding from base64");
    }
}

void fromHexInto(std::string_view text, std::span<std::byte> out) {
    if (text.size() != 2 * out.size()) {
        throw CryptoException(CryptoException::InvalidHexLength, "Invalid length of hex string");
    }
    // A separate pass, so that bad text throws before out is touched and the -1 for a bad digit
    // never reaches the shift below.
    for (char c : text) {
        if (hexDigitValue(c) < 0) {
            throw CryptoException(CryptoException::InvalidHexByte, "Invalid byte in hex string");
        }
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<std::byte>(hexDigitValue(text[2 * i]) << 4 |
                                        hexDigitValue(text[2 * i + 1]));
    }
}

}  // namespace detail
}  // namespace helper
}  // namespace cxcrypto
