/*
 * Hands out memory for secrets on pages that are advised out of core dumps and, where the lock
 * limit allows, kept out of swap. Blocks up to half a page come from a pool of pages cut into
 * equal slots of 16, 32, 64 bytes and so on; larger ones get whole pages of their own. The size
 * alone picks the route, in allocate and again in release, so a caller must release with the size
 * it asked for. Released blocks are zeroed before their slot is reused or their pages are
 * unmapped.
 */
#include "SecretPages.h"

#include <sodium.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define CX_SECRET_PAGES_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CX_SECRET_PAGES_ASAN 1
#endif
#endif
#if CX_SECRET_PAGES_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace cxinterface::secretpages {

namespace {

// A freed block stays mapped while its page is shared; the address checker still sees a use
// after release.
void markUnused([[maybe_unused]] void* block, [[maybe_unused]] std::size_t size) noexcept {
#if CX_SECRET_PAGES_ASAN
    ASAN_POISON_MEMORY_REGION(block, size);
#endif
}

void markInUse([[maybe_unused]] void* block, [[maybe_unused]] std::size_t size) noexcept {
#if CX_SECRET_PAGES_ASAN
    ASAN_UNPOISON_MEMORY_REGION(block, size);
#endif
}

std::uint8_t* mapSecretPages(std::size_t length) {
    void* pages =
        ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) {
        throw std::bad_alloc();
    }
    (void)::madvise(pages, length, MADV_DONTDUMP);
    // Best effort: a process over its lock limit still gets the bytes, only swappable.
    (void)::mlock(pages, length);
    return static_cast<std::uint8_t*>(pages);
}

void unmapSecretPages(std::uint8_t* pages, std::size_t length) noexcept {
    // Poison marks belong to the address range, so they are cleared before a later mapping can
    // land on the same addresses.
    markInUse(pages, length);
    (void)::munlock(pages, length);
    (void)::munmap(pages, length);
}

struct SharedPage {
    std::uint8_t* base = nullptr;
    std::size_t slotSize = 0;
    std::vector<bool> used;
    // Equals the number of true entries in used, so a full page is recognised without a scan.
    std::size_t inUse = 0;
};

class Pool {
public:
    Pool() : m_pageSize(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))) {
        // With 4096-byte pages this makes eight classes, 16 to 2048 bytes, and largestSlot() is 16
        // << 7 = 2048.
        for (std::size_t slot = kSmallestSlot; slot <= m_pageSize / 2; slot *= 2) {
            m_classes.emplace_back();
        }
    }

    std::size_t largestSlot() const noexcept { return kSmallestSlot << (m_classes.size() - 1); }
    std::size_t pageLength(std::size_t size) const noexcept {
        // Rounds up to whole pages: 5000 bytes on 4096-byte pages give 8192.
        return (size + m_pageSize - 1) / m_pageSize * m_pageSize;
    }

    void* allocateShared(std::size_t size) {
        const std::size_t index = classOf(size);
        const std::lock_guard lock(m_mutex);
        auto& pages = m_classes[index];
        for (auto& page : pages) {
            if (page->inUse < page->used.size()) {
                return take(*page, size);
            }
        }
        auto page = std::make_unique<SharedPage>();
        page->slotSize = kSmallestSlot << index;
        page->used.assign(m_pageSize / page->slotSize, false);
        page->base = mapSecretPages(m_pageSize);
        markUnused(page->base, m_pageSize);
        m_byBase.emplace(reinterpret_cast<std::uintptr_t>(page->base), page.get());
        pages.push_back(std::move(page));
        return take(*pages.back(), size);
    }

    void releaseShared(std::uint8_t* block, std::size_t size) noexcept {
        const auto address = reinterpret_cast<std::uintptr_t>(block);
        const std::lock_guard lock(m_mutex);
        // A shared page is page-aligned and exactly one page long, so the block's address rounded
        // down is the page's key. With 64-byte slots, a block 192 bytes into its page is slot 3.
        const auto found = m_byBase.find(address - address % m_pageSize);
        if (found == m_byBase.end()) {
            return;
        }
        SharedPage& page = *found->second;
        const std::size_t slot = (address % m_pageSize) / page.slotSize;
        // Zeroed before it is marked unused, since the address checker takes a later write for a
        // use after release.
        sodium_memzero(block, size);
        markUnused(block, size);
        page.used[slot] = false;
        --page.inUse;
        auto& pages = m_classes[classOf(page.slotSize)];
        // One empty page per class stays, so a key made and dropped in a loop maps nothing.
        if (page.inUse == 0 && pages.size() > 1) {
            unmapSecretPages(page.base, m_pageSize);
            m_byBase.erase(found);
            // Destroys the SharedPage that page refers to, so its memory and its table entry are
            // dealt with first.
            std::erase_if(pages, [&](const auto& held) { return held.get() == &page; });
        }
    }

private:
    static constexpr std::size_t kSmallestSlot = 16;

    // The smallest class whose slots hold size bytes.
    static std::size_t classOf(std::size_t size) noexcept {
        // 33 bytes give index 2, a 64-byte slot. Callers keep size within largestSlot(), or the
        // index would lie past the end of m_classes.
        std::size_t index = 0;
        while ((kSmallestSlot << index) < size) {
            ++index;
        }
        return index;
    }

    // Needs the mutex held and a page with a free slot: the scan has no bound of its own.
    static void* take(SharedPage& page, std::size_t size) noexcept {
        std::size_t slot = 0;
        while (page.used[slot]) {
            ++slot;
        }
        page.used[slot] = true;
        ++page.inUse;
        std::uint8_t* block = page.base + slot * page.slotSize;
        // Opens only the requested bytes: 40 bytes in a 64-byte slot leave 24 that the address
        // checker still guards.
        markInUse(block, size);
        return block;
    }

    const std::size_t m_pageSize;
    // Guards the page lists, the slot flags and m_byBase. The page size and the number of classes
    // stay fixed after construction, so largestSlot() and pageLength() run without it.
    std::mutex m_mutex;
    std::vector<std::vector<std::unique_ptr<SharedPage>>> m_classes;
    // Does not own the pages; the unique_ptr in m_classes keeps each SharedPage at a fixed address
    // while the lists grow.
    std::unordered_map<std::uintptr_t, SharedPage*> m_byBase;
};

// Never destroyed: keys in static objects are released after every static destructor ran.
Pool& pool() {
    static Pool* const instance = new Pool();
    return *instance;
}

}  // namespace

void* allocate(std::size_t size) {
    Pool& shared = pool();
    if (size <= shared.largestSlot()) {
        return shared.allocateShared(size);
    }
    return mapSecretPages(shared.pageLength(size));
}

void release(void* block, std::size_t size) noexcept {
    if (block == nullptr) {
        return;
    }
    Pool& shared = pool();
    auto* bytes = static_cast<std::uint8_t*>(block);
    if (size <= shared.largestSlot()) {
        shared.releaseShared(bytes, size);
        return;
    }
    // Wiped here because unmapSecretPages unlocks the pages before it unmaps them.
    sodium_memzero(bytes, size);
    unmapSecretPages(bytes, shared.pageLength(size));
}

}  // namespace cxinterface::secretpages
