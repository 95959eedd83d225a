#pragma once

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <utility>
#include <vector>

namespace nodefs {

// Registration state that begins every inode and open-file record.
struct Handled {
    virtual ~Handled() = default;
    uint64_t handle = 0;  // 0 while unregistered
    uint64_t generation = 0;
    int64_t count = 0;  // outstanding registrations; 0 exactly when handle is 0
};

// Hands out dense 64-bit ids with generations; ids 0 and 1 are never used. Thread-safe.
class PortableHandleMap {
public:
    PortableHandleMap();

    [[nodiscard]] int Count() const;
    [[nodiscard]] std::shared_ptr<Handled> Decode(uint64_t handle) const;
    // Lowers the count by n; at 0 the id is released. Returns (forgotten, object). A count
    // larger than the registrations is logged and releases the id: the peer no longer holds it.
    std::pair<bool, std::shared_ptr<Handled>> Forget(uint64_t handle, uint64_t n);
    [[nodiscard]] uint64_t Handle(const Handled& obj) const;
    [[nodiscard]] bool Has(uint64_t handle) const;
    // Raises the count of a registered object, or gives it an id (recycled last-released
    // first) and a new generation. Returns (handle, generation).
    std::pair<uint64_t, uint64_t> Register(const std::shared_ptr<Handled>& obj);

private:
    mutable std::shared_mutex m_mutex;
    uint64_t m_generation = 0;
    int m_used = 0;
    std::vector<std::shared_ptr<Handled>> m_handles;
    std::vector<uint64_t> m_freeIds;
};

}  // namespace nodefs
