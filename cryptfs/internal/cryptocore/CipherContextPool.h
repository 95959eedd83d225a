#pragma once

#include <array>
#include <functional>
#include <mutex>
#include <vector>

struct evp_cipher_ctx_st;

namespace cryptfs::cryptocore {

// Cipher contexts keyed once for one key and direction, kept for reuse: keying costs a key
// expansion, far more than the cipher work on one block or one name. A call takes a context
// and gives it back. The kept contexts are spread over shards picked by the CPU the caller
// runs on, so that threads working side by side do not wait for one lock twice per call.
class CipherContextPool {
public:
    using Context = evp_cipher_ctx_st;
    // Makes a new keyed context; a failure there stops the process.
    explicit CipherContextPool(std::function<Context*()> make) : m_make(std::move(make)) {}
    ~CipherContextPool() { Clear(); }
    CipherContextPool(const CipherContextPool&) = delete;
    CipherContextPool& operator=(const CipherContextPool&) = delete;

    Context* Take();
    void Give(Context* ctx);
    // Frees every kept context; freeing cleanses the key schedule.
    void Clear();

private:
    static constexpr size_t kShards = 8;
    static constexpr size_t kKeptPerShard = 8;
    struct alignas(64) Shard {
        std::mutex mutex;
        std::vector<Context*> free;
    };
    Shard& mine();

    std::function<Context*()> m_make;
    std::array<Shard, kShards> m_shards;
};

}  // namespace cryptfs::cryptocore
