/*
 * Hands out keyed cipher contexts from free lists chosen by CPU, making a new one when the
 * caller's list is empty and freeing surplus ones on return.
 */
#include "internal/cryptocore/CipherContextPool.h"

#include <openssl/evp.h>
#include <sched.h>

namespace cryptfs::cryptocore {

CipherContextPool::Shard& CipherContextPool::mine() {
    const int cpu = sched_getcpu();
    // CPU 13 uses shard 13 % 8 = 5; a failed lookup (-1) falls back to shard 0.
    return m_shards[static_cast<size_t>(cpu < 0 ? 0 : cpu) % kShards];
}

CipherContextPool::Context* CipherContextPool::Take() {
    {
        Shard& shard = mine();
        std::lock_guard lock(shard.mutex);
        if (!shard.free.empty()) {
            Context* ctx = shard.free.back();
            shard.free.pop_back();
            return ctx;
        }
    }
    // Runs after the lock is released, so costly keying does not hold up the shard's other
    // threads.
    return m_make();
}

void CipherContextPool::Give(Context* ctx) {
    {
        // May differ from the shard Take used if the thread has changed CPU; the pool's contexts
        // are interchangeable, so either list will do.
        Shard& shard = mine();
        std::lock_guard lock(shard.mutex);
        if (shard.free.size() < kKeptPerShard) {
            shard.free.push_back(ctx);
            return;
        }
    }
    EVP_CIPHER_CTX_free(ctx);
}

void CipherContextPool::Clear() {
    for (Shard& shard : m_shards) {
        std::lock_guard lock(shard.mutex);
        for (Context* ctx : shard.free) {
            EVP_CIPHER_CTX_free(ctx);
        }
        shard.free.clear();
    }
}

}  // namespace cryptfs::cryptocore
