/*
 * Draws random bytes from the kernel and deals them out as nonces. RandBytes, RandUint64 and, by
 * default, the prefetcher all end up in RandFill. Small nonce requests copy from one shared,
 * mutex-guarded block that is refilled when it runs short; larger batches skip it. A failed draw
 * ends the process, so callers have no error to check.
 */
#include "internal/cryptocore/Random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "internal/tlog/Log.h"

namespace cryptfs::cryptocore {

void RandFill(std::span<uint8_t> out) {
    size_t done = 0;
    while (done < out.size()) {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // resumes at done until the span is full.
        ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            tlog::Fatal("Failed to read random bytes: {}", std::generic_category().message(errno));
        }
        done += static_cast<size_t>(n);
    }
}

Bytes RandBytes(size_t n) {
    Bytes out(n);
    RandFill(out);
    return out;
}

uint64_t Uint64FromBigEndian(ByteView eight) {
    uint64_t v = 0;
    for (size_t i = 0; i < 8; i++) {
        v = (v << 8) | eight[i];
    }
    return v;
}

uint64_t RandUint64() {
    return Uint64FromBigEndian(RandBytes(8));
}

randPrefetcherT& randPrefetcherT::Instance() {
    // Never destroyed: mounts may still draw nonces while the process exits.
    static randPrefetcherT* instance = new randPrefetcherT();
    return *instance;
}

void randPrefetcherT::readInto(std::span<uint8_t> out) {
    const size_t n = out.size();
    std::lock_guard lock(m_mutex);
    // With 24-byte reads, 21 fit in a block and leave 8 bytes. The 22nd copies those 8, finds them
    // too few, draws a new block and takes all 24 from it; the 8 are dropped.
    size_t have = std::min(n, m_buf.size() - m_pos);
    if (have > 0) {
        std::memcpy(out.data(), m_buf.data() + m_pos, have);
    }
    m_pos += have;
    if (have == n) {
        return;
    }
    Bytes block(BlockSize);
    m_source(block);
    if (block.size() != BlockSize) {
        tlog::Fatal("randPrefetcher: refill: got {} bytes instead of {}", block.size(), BlockSize);
    }
    // The bytes copied above are overwritten: a read never mixes two blocks.
    Memzero(m_buf);
    m_buf = std::move(block);
    m_pos = 0;
    have = std::min(n, m_buf.size());
    std::memcpy(out.data(), m_buf.data(), have);
    m_pos = have;
    if (have < n) {
        tlog::Fatal("randPrefetcher could not satisfy read: have={} want={} err={}", have, n,
                    "EOF");
    }
}

Bytes randPrefetcherT::read(size_t n) {
    Bytes out(n);
    readInto(out);
    return out;
}

void nonceGenerator::Fill(std::span<uint8_t> out) const {
    if (out.size() != m_nonceLen) {
        tlog::Fatal("nonceGenerator: {} bytes asked, nonce length {}", out.size(), m_nonceLen);
    }
    randPrefetcherT::Instance().readInto(out);
}

void nonceGenerator::FillMany(std::span<uint8_t> out) const {
    // The zero test comes first because the remainder by zero is undefined.
    if (m_nonceLen == 0 || out.size() % m_nonceLen != 0) {
        tlog::Fatal("nonceGenerator: {} bytes asked, nonce length {}", out.size(), m_nonceLen);
    }
    // Seven 16-byte nonces (112 bytes) go through the buffer, eight (128 bytes) go direct.
    if (out.size() >= kDirectBatch) {
        RandFill(out);
        return;
    }
    for (size_t off = 0; off < out.size(); off += m_nonceLen) {
        randPrefetcherT::Instance().readInto(out.subspan(off, m_nonceLen));
    }
}

}  // namespace cryptfs::cryptocore
