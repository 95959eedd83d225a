#include "cxuuid/Uuid.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "cxcrypto/Hash.h"
#include "cxcrypto/Helper.h"

namespace cxuuid {
namespace {

constexpr char kConvArray[] = "0123456789abcdef";
constexpr std::size_t kTextLength = 36;
constexpr std::size_t kDashes = 4;

constexpr internal::UuidOpts kChunks[] = {
    {0, 4, 0, 8}, {4, 6, 9, 13}, {6, 8, 14, 18}, {8, 10, 19, 23}, {10, 16, 24, 36},
};

void setVersion(Uuid& uuid, std::uint8_t version) {
    uuid[6] = static_cast<std::uint8_t>((uuid[6] & 0x0F) | (version << 4));
    uuid[8] = static_cast<std::uint8_t>((uuid[8] & 0x3F) | 0x80);
}

}  // namespace

namespace internal {

void parseUuidChunk(const Uuid& uuid, const UuidOpts& opts, std::string& out) {
    std::size_t at = opts.firstChar;
    for (std::size_t i = opts.firstByte; i < opts.endByte && at + 2 <= opts.endChar; ++i) {
        out[at++] = kConvArray[uuid[i] >> 4];
        out[at++] = kConvArray[uuid[i] & 0x0F];
    }
}

std::size_t hashUuid(const Uuid& uuid) noexcept {
    // FNV-1a over the 16 bytes.
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint8_t b : uuid) {
        h = (h ^ b) * 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
}

}  // namespace internal

std::string toString(const Uuid& uuid) {
    std::string text(kTextLength, '-');
    for (const auto& chunk : kChunks) {
        internal::parseUuidChunk(uuid, chunk, text);
    }
    return text;
}

Uuid fromString(std::string_view text) {
    if (text.size() != kTextLength) {
        throw UuidException(
            UuidException::InvalidLength,
            fmt::format("Invalid length of uuid string. Required length: {}, string length: {}",
                        kTextLength, text.size()));
    }
    std::string digits(text);
    const auto dashes = static_cast<std::size_t>(std::count(digits.begin(), digits.end(), '-'));
    digits.erase(std::remove(digits.begin(), digits.end(), '-'), digits.end());
    if (digits.size() != 2 * sizeof(Uuid)) {
        throw UuidException(
            UuidException::InvalidFormat,
            fmt::format("Invalid format of uuid string. Not enough dashes. Required: {}, given: {}",
                        kDashes, dashes));
    }
    for (char c : digits) {
        if (cxcrypto::helper::hexDigitValue(c) < 0) {
            throw UuidException(UuidException::InvalidByte,
                                fmt::format("Invalid byte in string {}", std::string_view(&c, 1)));
        }
    }
    Uuid uuid{};
    cxcrypto::helper::detail::fromHexInto(digits, std::as_writable_bytes(std::span(uuid)));
    return uuid;
}

Uuid makeUuidV4() {
    Uuid uuid{};
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(), "/dev/urandom");
    }
    std::size_t got = 0;
    while (got < uuid.size()) {
        const ssize_t n = ::read(fd, uuid.data() + got, uuid.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            throw std::system_error(error, std::generic_category(), "/dev/urandom");
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    setVersion(uuid, 4);
    return uuid;
}

Uuid createUuidV3(const Uuid& nameSpace, std::string_view name) {
    cxcrypto::hash::HashCalculator<cxcrypto::Md5Digest> md5;
    md5.update(std::as_bytes(std::span(nameSpace)));
    md5.update(std::as_bytes(std::span(name.data(), name.size())));
    const cxcrypto::Md5Digest digest = md5.finalize();
    Uuid uuid{};
    std::transform(digest.begin(), digest.end(), uuid.begin(),
                   [](std::byte b) { return std::to_integer<std::uint8_t>(b); });
    setVersion(uuid, 3);
    return uuid;
}

}  // namespace cxuuid
