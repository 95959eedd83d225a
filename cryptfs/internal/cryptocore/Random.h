#pragma once

#include <functional>
#include <mutex>

#include "internal/cryptocore/Bytes.h"

namespace cryptfs::cryptocore {

// n bytes from the system's secure random source; a failure stops the process.
Bytes RandBytes(size_t n);
void RandFill(std::span<uint8_t> out);
// 8 random bytes read big-endian.
uint64_t RandUint64();
uint64_t Uint64FromBigEndian(ByteView eight);

// Hands out random bytes taken from the random source in 512-byte blocks: 32 content nonces
// per call of the source. Concurrent readers get disjoint bytes. Reads above 512 bytes are a
// bug and stop the process.
// The next block is drawn by the reader that empties the buffer: handing blocks over from a
// refill thread costs a thread wake-up per block, more than the draw itself.
class randPrefetcherT {
public:
    static constexpr size_t BlockSize = 512;
    using Source = std::function<void(std::span<uint8_t>)>;

    // The source fills a block; the default is RandFill.
    explicit randPrefetcherT(Source source = RandFill) : m_source(std::move(source)) {}
    randPrefetcherT(const randPrefetcherT&) = delete;
    randPrefetcherT& operator=(const randPrefetcherT&) = delete;

    Bytes read(size_t n);
    void readInto(std::span<uint8_t> out);

    // The process-wide prefetcher.
    static randPrefetcherT& Instance();

private:
    Source m_source;
    std::mutex m_mutex;  // held for the whole of a read
    Bytes m_buf;
    size_t m_pos = 0;
};

// Hands out one content nonce of nonceLen bytes per call, from the process-wide prefetcher.
class nonceGenerator {
public:
    explicit nonceGenerator(size_t nonceLen) : m_nonceLen(nonceLen) {}
    size_t nonceLen() const { return m_nonceLen; }
    Bytes Get() const { return randPrefetcherT::Instance().read(m_nonceLen); }
    // Fills exactly nonceLen bytes.
    void Fill(std::span<uint8_t> out) const;
    // Fills `out` with out.size() / nonceLen nonces. A large batch comes straight from the
    // system source in one call: the shared buffer's lock would be taken once per nonce, and
    // threads that encrypt side by side would wait on each other for it.
    void FillMany(std::span<uint8_t> out) const;

private:
    static constexpr size_t kDirectBatch = 128;  // bytes: eight 16-byte nonces
    size_t m_nonceLen;
};

}  // namespace cryptfs::cryptocore
