#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cxcrypto::helper {

// The two padded alphabets: "+" and "/", or "-" and "_" (URL-safe).
enum class Base64Variant { standard, urlSafe };

// Standard, padded Base64 without line breaks.
std::string toBase64(std::span<const std::byte> bytes);
std::string toBase64(std::span<const std::byte> bytes, Base64Variant variant);
std::string toBase64(std::string_view text);
// The length of the standard, padded text of `size` bytes.
std::size_t base64Length(std::size_t size) noexcept;
// Encodes the first `size` bytes of `room` over `room` itself, which must be exactly
// base64Length(size) long, in the standard padded alphabet: a large value is encoded without a
// second buffer. Throws std::invalid_argument for room of another length.
void toBase64InPlace(std::span<char> room, std::size_t size);

// Two lower-case digits per byte.
std::string toHexString(std::span<const std::byte> bytes);

// Decodes exactly one standard, padded Base64 text (no white space, nothing left over).
// Throws CryptoException Base64DecodeFailed.
std::vector<std::byte> fromBase64(std::span<const std::byte> text);
std::vector<std::byte> fromBase64(std::string_view text);
// The same rules in either alphabet: padding required, no character ignored.
std::vector<std::byte> fromBase64(std::string_view text, Base64Variant variant);

// The value of one hexadecimal digit of either case, or -1.
int hexDigitValue(char c) noexcept;

namespace detail {
void fromBase64Into(std::string_view text, std::span<std::byte> out);
void fromHexInto(std::string_view text, std::span<std::byte> out);
}  // namespace detail

// Decodes into exactly the array's size: more data fails with "Decode from base64 failed",
// less with "Not enough data to fill buffer while decoding from base64".
template <typename Array>
Array fromBase64(std::string_view text) {
    Array out{};
    detail::fromBase64Into(text, std::as_writable_bytes(std::span(out)));
    return out;
}

template <typename Array>
Array fromBase64(std::span<const std::byte> text) {
    return fromBase64<Array>(
        std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

// Decodes 2N hexadecimal digits of either case. Throws CryptoException InvalidHexLength or
// InvalidHexByte; every character is checked before any is converted.
template <std::size_t N>
std::array<std::byte, N> fromHexString(std::string_view text) {
    std::array<std::byte, N> out{};
    detail::fromHexInto(text, out);
    return out;
}

}  // namespace cxcrypto::helper
