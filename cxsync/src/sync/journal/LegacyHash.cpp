/*
 * Computes a 64-bit hash of a text by folding 24-byte blocks into three words, which mix scrambles
 * after each block and once more after the tail. The arithmetic is unsigned, so overflow wraps and
 * is part of the result.
 */
#include "sync/journal/LegacyHash.h"

namespace cxsync::journal::helpers {
namespace {

constexpr std::uint64_t kGoldenRatio = 0x9e3779b97f4a7c13ULL;

// Built byte by byte, so neither the host's byte order nor the alignment of the text matters:
// bytes 01 02 followed by six zeros give 0x0201.
std::uint64_t readLittleEndian64(const unsigned char* bytes) noexcept {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

void mix(std::uint64_t& a, std::uint64_t& b, std::uint64_t& c) noexcept {
    a -= b; a -= c; a ^= (c >> 43);
    b -= c; b -= a; b ^= (a << 9);
    c -= a; c -= b; c ^= (b >> 8);
    a -= b; a -= c; a ^= (c >> 38);
    b -= c; b -= a; b ^= (a << 23);
    c -= a; c -= b; c ^= (b >> 5);
    a -= b; a -= c; a ^= (c >> 35);
    b -= c; b -= a; b ^= (a << 49);
    c -= a; c -= b; c ^= (b >> 11);
    a -= b; a -= c; a ^= (c >> 12);
    b -= c; b -= a; b ^= (a << 18);
    c -= a; c -= b; c ^= (b >> 22);
}

}  // namespace

std::int64_t legacy_hash(std::string_view text) noexcept {
    if (text.empty()) {
        return -1;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t remaining = text.size();
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::uint64_t c = kGoldenRatio;

    while (remaining >= 24) {
        a += readLittleEndian64(bytes);
        b += readLittleEndian64(bytes + 8);
        c += readLittleEndian64(bytes + 16);
        mix(a, b, c);
        bytes += 24;
        remaining -= 24;
    }

    // The whole length goes in, not the tail's: a 30-byte text runs one block, adds 30 to c and
    // puts its last 6 bytes into a.
    c += text.size();
    // The tail: up to 7 bytes into c above its lowest byte (which carries the length), up to 8
    // into b and up to 8 into a.
    for (std::size_t i = 16; i < remaining; ++i) {
        c += static_cast<std::uint64_t>(bytes[i]) << (8 * (i - 15));
    }
    for (std::size_t i = 8; i < remaining && i < 16; ++i) {
        b += static_cast<std::uint64_t>(bytes[i]) << (8 * (i - 8));
    }
    for (std::size_t i = 0; i < remaining && i < 8; ++i) {
        a += static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    }
    mix(a, b, c);
    return static_cast<std::int64_t>(c);
}

}  // namespace cxsync::journal::helpers
