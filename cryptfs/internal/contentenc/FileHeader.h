#pragma once

#include "internal/cryptocore/Bytes.h"
#include "internal/cryptocore/Error.h"

namespace cryptfs::contentenc {

// The 18-byte header of a backing file: version 2 big-endian, then the 16-byte file ID.
constexpr uint16_t CurrentVersion = 2;
constexpr size_t HeaderIDLen = 16;
constexpr size_t HeaderLen = 2 + HeaderIDLen;

struct FileHeader {
    uint16_t Version = 0;
    Bytes ID;

    // Stops the process unless the header has version 2 and a 16-byte ID.
    Bytes Pack() const;
};

// Refuses a wrong length, a wrong version and an all-zero ID with an ordinary error.
Result<FileHeader> ParseHeader(ByteView buf);

}  // namespace cryptfs::contentenc
