#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "internal/cryptocore/Bytes.h"

namespace cryptfs::cryptocore {

// n bytes from the system's secure random source; a failure stops the process.
Bytes RandBytes(size_t n);
void RandFill(std::span<uint8_t> out);
// 8 random bytes read big-endian.
uint64_t RandUint64();
uint64_t Uint64FromBigEndian(ByteView eight);

// Hands out random bytes taken from the random source in 512-byte blocks, which a refill task
// prepares ahead. Concurrent readers get disjoint bytes. Reads above 512 bytes are a bug.
class randPrefetcherT {
public:
    static constexpr size_t BlockSize = 512;
    using Source = std::function<void(std::span<uint8_t>)>;

    // The source fills a block; the default is RandFill. The refill task starts at once.
    explicit randPrefetcherT(Source source = RandFill);
    ~randPrefetcherT();
    randPrefetcherT(const randPrefetcherT&) = delete;
    randPrefetcherT& operator=(const randPrefetcherT&) = delete;

    Bytes read(size_t n);
    void readInto(std::span<uint8_t> out);

    // The process-wide prefetcher; its refill task runs for the life of the process.
    static randPrefetcherT& Instance();

private:
    void refillLoop();
    Bytes takeBlock();

    Source m_source;
    std::mutex m_mutex;  // held for the whole of a read
    Bytes m_buf;
    size_t m_pos = 0;

    // The refill queue: one block passes only when a reader takes it.
    std::mutex m_queueMutex;
    std::condition_variable m_queueCv;
    std::optional<Bytes> m_offered;
    bool m_stop = false;
    std::thread m_refill;
};

// Hands out one content nonce of nonceLen bytes per call, from the process-wide prefetcher.
class nonceGenerator {
public:
    explicit nonceGenerator(size_t nonceLen) : m_nonceLen(nonceLen) {}
    size_t nonceLen() const { return m_nonceLen; }
    Bytes Get() const { return randPrefetcherT::Instance().read(m_nonceLen); }
    // Fills exactly nonceLen bytes.
    void Fill(std::span<uint8_t> out) const;

private:
    size_t m_nonceLen;
};

}  // namespace cryptfs::cryptocore
