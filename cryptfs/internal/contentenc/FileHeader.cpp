/*
 * Converts between a header object and its 18 stored bytes. Pack treats a malformed object as a
 * programming error and stops the process, while ParseHeader treats malformed bytes as bad input
 * and returns an error with an empty header.
 */
#include "internal/contentenc/FileHeader.h"

#include <algorithm>

#include "internal/tlog/Log.h"

namespace cryptfs::contentenc {

namespace {

bool allZero(ByteView b) {
    return std::all_of(b.begin(), b.end(), [](uint8_t c) { return c == 0; });
}

}  // namespace

Bytes FileHeader::Pack() const {
    if (ID.size() != HeaderIDLen || Version != CurrentVersion) {
        tlog::Fatal("FileHeader object not properly initialized");
    }
    Bytes out(HeaderLen);
    out[0] = static_cast<uint8_t>(Version >> 8);
    out[1] = static_cast<uint8_t>(Version);
    std::copy(ID.begin(), ID.end(), out.begin() + 2);
    return out;
}

Result<FileHeader> ParseHeader(ByteView buf) {
    // Must come first: the version and ID reads below rely on all 18 bytes being present.
    if (buf.size() != HeaderLen) {
        return {{},
                Error::Text(fmt::format("ParseHeader: invalid length, want={} have={}", HeaderLen,
                                        buf.size()))};
    }
    // Undoes the split made in Pack: bytes 00 02 give (0 << 8) | 2 = 2.
    const uint16_t version = static_cast<uint16_t>((buf[0] << 8) | buf[1]);
    if (version != CurrentVersion) {
        return {{},
                Error::Text(fmt::format("ParseHeader: invalid version, want={} have={}. "
                                        "Hexdump: {}",
                                        CurrentVersion, version, ToHex(buf)))};
    }
    ByteView id = buf.subspan(2);
    if (allZero(id)) {
        return {
            {},
            Error::Text(fmt::format("ParseHeader: file id is all-zero. Hexdump: {}", ToHex(buf)))};
    }
    return {FileHeader{version, Bytes(id.begin(), id.end())}, {}};
}

}  // namespace cryptfs::contentenc
