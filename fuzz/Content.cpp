// File content as an attacker with write access to the cipher folder can plant it: the file
// header, single blocks and runs of blocks, and the size and range arithmetic. The first byte
// picks the case. Whatever encrypts must decrypt to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "FixedKey.h"
#include "internal/contentenc/ContentEnc.h"
#include "internal/contentenc/FileHeader.h"

namespace {

using namespace cryptfs;

contentenc::ContentEnc& content() {
    static contentenc::ContentEnc ce(cofferix_fuzz::fixedKeyCore(), contentenc::DefaultBS, false);
    return ce;
}

uint64_t takeU64(ByteView& in) {
    uint64_t v = 0;
    const size_t n = std::min<size_t>(8, in.size());
    std::memcpy(&v, in.data(), n);
    in = in.subspan(n);
    return v;
}

// The file ID of a header at the start of in, when it parses.
Bytes headerId(ByteView& in) {
    if (in.size() < contentenc::HeaderLen) {
        return {};
    }
    auto [header, err] = contentenc::ParseHeader(in.first(contentenc::HeaderLen));
    in = in.subspan(contentenc::HeaderLen);
    if (err.failed()) {
        return {};
    }
    if (header.Version != contentenc::CurrentVersion ||
        header.ID.size() != contentenc::HeaderIDLen) {
        std::abort();
    }
    return header.ID;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    contentenc::ContentEnc& ce = content();
    const uint8_t mode = data[0];
    ByteView in(data + 1, size - 1);
    switch (mode % 5) {
        case 0: {  // header, then one block bound to its ID
            const Bytes id = headerId(in);
            const uint64_t blockNo = takeU64(in);
            auto [plain, err] = ce.DecryptBlock(in, blockNo, id);
            if (err.ok() && plain.size() > ce.PlainBS() && in.size() <= ce.CipherBS()) {
                std::abort();
            }
            break;
        }
        case 1: {  // a run of blocks, as a read of the cipher file gives them
            const Bytes id = headerId(in);
            const uint64_t firstBlockNo = takeU64(in);
            auto [plain, err] = ce.DecryptBlocks(in, firstBlockNo, id);
            if (plain.size() > in.size()) {
                std::abort();
            }
            break;
        }
        case 2: {  // a single-block value without file ID (link targets, attribute values)
            auto [plain, err] = ce.DecryptBlock(in, 0, {});
            (void)plain;
            break;
        }
        case 3: {  // round trip of one block
            const uint64_t blockNo = takeU64(in);
            const Bytes id(contentenc::HeaderIDLen, static_cast<uint8_t>(blockNo));
            if (in.size() > ce.PlainBS()) {
                in = in.first(ce.PlainBS());
            }
            const Bytes cipher = ce.EncryptBlock(in, blockNo, id);
            auto [plain, err] = ce.DecryptBlock(cipher, blockNo, id);
            if (err.failed() || plain.size() != in.size() ||
                !std::equal(plain.begin(), plain.end(), in.begin())) {
                std::abort();
            }
            break;
        }
        default: {  // sizes and plain ranges
            const uint64_t cipherSize = takeU64(in);
            (void)ce.CipherSizeToPlainSize(cipherSize);
            const uint64_t offset = takeU64(in);
            // Ranges come from FUSE requests, at most one request's worth.
            const uint64_t length = takeU64(in) % (contentenc::MAX_KERNEL_WRITE + 1);
            if (offset > UINT64_MAX - length) {
                break;
            }
            uint64_t covered = 0;
            for (const auto& b : ce.ExplodePlainRange(offset, length)) {
                if (b.Skip + b.Length > ce.PlainBS()) {
                    std::abort();
                }
                covered += b.Length;
            }
            if (covered != length) {
                std::abort();
            }
            break;
        }
    }
    return 0;
}
