#include "internal/cryptocore/KeyMemory.h"

#include <openssl/crypto.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define COFFERIX_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define COFFERIX_LSAN 1
#endif
#if COFFERIX_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace cryptfs::cryptocore {

namespace {

// Reserved once; pages cost memory only when touched. A few hundred contexts per mount.
constexpr size_t kArenaSize = 32u << 20;
constexpr size_t kGranule = 16;
constexpr size_t kHeader = 16;  // holds the block's size; keeps the user part 16-aligned
constexpr size_t kSmallClasses = 4096 / kGranule;

// Plain data only: the library frees its last blocks at process exit, after static objects
// with destructors would be gone.
struct Arena {
    uint8_t* base = nullptr;
    size_t used = 0;  // bump offset
    std::atomic<size_t> inUse{0};
    std::mutex mutex;
    void* freeLists[kSmallClasses + 1] = {};  // by size in granules; larger blocks are not reused
    bool active = false;
};

constinit Arena g_arena;
thread_local int t_scopeDepth = 0;

bool inArena(const void* p) {
    const auto* b = static_cast<const uint8_t*>(p);
    return g_arena.base != nullptr && b >= g_arena.base && b < g_arena.base + kArenaSize;
}

size_t blockSize(const void* p) {
    size_t size;
    std::memcpy(&size, static_cast<const uint8_t*>(p) - kHeader, sizeof size);
    return size;
}

void* arenaAlloc(size_t num) {
    const size_t size = (num + kGranule - 1) / kGranule * kGranule;
    std::lock_guard lock(g_arena.mutex);
    const size_t cls = size / kGranule;
    uint8_t* block = nullptr;
    if (cls <= kSmallClasses && g_arena.freeLists[cls] != nullptr) {
        block = static_cast<uint8_t*>(g_arena.freeLists[cls]);
        std::memcpy(&g_arena.freeLists[cls], block + kHeader, sizeof(void*));
    } else if (g_arena.used + kHeader + size <= kArenaSize) {
        block = g_arena.base + g_arena.used;
        g_arena.used += kHeader + size;
    } else {
        return nullptr;
    }
    std::memcpy(block, &size, sizeof size);
    g_arena.inUse += size;
    return block + kHeader;
}

void arenaFree(void* p) {
    const size_t size = blockSize(p);
    OPENSSL_cleanse(p, size);
    std::lock_guard lock(g_arena.mutex);
    g_arena.inUse -= size;
    const size_t cls = size / kGranule;
    if (cls <= kSmallClasses) {
        std::memcpy(p, &g_arena.freeLists[cls], sizeof(void*));
        g_arena.freeLists[cls] = static_cast<uint8_t*>(p) - kHeader;
    }
}

void* hookMalloc(size_t num, const char*, int) {
    if (t_scopeDepth > 0 && num > 0) {
        if (void* p = arenaAlloc(num)) {
            return p;
        }
    }
    return std::malloc(num);
}

void* hookRealloc(void* addr, size_t num, const char*, int) {
    if (addr == nullptr || !inArena(addr)) {
        return std::realloc(addr, num);
    }
    if (num == 0) {
        arenaFree(addr);
        return nullptr;
    }
    // Once key memory, always key memory: the copy stays on excluded pages where it can.
    void* copy = arenaAlloc(num);
    if (copy == nullptr) {
        copy = std::malloc(num);
        if (copy == nullptr) {
            return nullptr;
        }
    }
    std::memcpy(copy, addr, std::min(num, blockSize(addr)));
    arenaFree(addr);
    return copy;
}

void hookFree(void* addr, const char*, int) {
    if (addr != nullptr && inArena(addr)) {
        arenaFree(addr);
    } else {
        std::free(addr);
    }
}

// Runs when the program or library is loaded, before anything asks the library for memory.
__attribute__((constructor)) void installKeyMemory() {
    void* base = ::mmap(nullptr, kArenaSize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) {
        return;
    }
    g_arena.base = static_cast<uint8_t*>(base);
    if (::madvise(base, kArenaSize, MADV_DONTDUMP) != 0 ||
        CRYPTO_set_mem_functions(hookMalloc, hookRealloc, hookFree) != 1) {
        g_arena.base = nullptr;
        ::munmap(base, kArenaSize);
        return;
    }
#if COFFERIX_LSAN
    // Blocks the library keeps here point to ordinary heap blocks; the leak checker must see them.
    __lsan_register_root_region(base, kArenaSize);
#endif
    g_arena.active = true;
}

}  // namespace

KeyMemoryScope::KeyMemoryScope() {
    ++t_scopeDepth;
}
KeyMemoryScope::~KeyMemoryScope() {
    --t_scopeDepth;
}

bool KeyMemoryActive() {
    return g_arena.active;
}
size_t KeyMemoryInUse() {
    return g_arena.inUse.load();
}

}  // namespace cryptfs::cryptocore
