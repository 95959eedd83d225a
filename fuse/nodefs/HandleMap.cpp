/*
 * Stores objects in a vector indexed by id and counts how often each was registered. Register
 * raises the count or hands out an id; Forget lowers it and at zero empties the slot and queues
 * the id for reuse. Count, id and generation live in the object itself but are guarded by this
 * map's lock, so an object must not be registered in two maps at once.
 */
#include "nodefs/HandleMap.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "fuse/Log.h"

namespace nodefs {

PortableHandleMap::PortableHandleMap() : m_handles(2) {}

int PortableHandleMap::Count() const {
    std::shared_lock lock(m_mutex);
    return m_used;
}

std::shared_ptr<Handled> PortableHandleMap::Decode(uint64_t handle) const {
    std::shared_lock lock(m_mutex);
    if (handle >= m_handles.size()) {
        return nullptr;
    }
    return m_handles[handle];
}

std::pair<bool, std::shared_ptr<Handled>> PortableHandleMap::Forget(uint64_t handle, uint64_t n) {
    std::unique_lock lock(m_mutex);
    if (handle >= m_handles.size() || !m_handles[handle]) {
        return {false, nullptr};
    }
    std::shared_ptr<Handled> obj = m_handles[handle];
    // With count 2 and n 5, this logs -3, lowers n to 2 and so releases the id instead of leaving
    // a negative count.
    if (n > static_cast<uint64_t>(obj->count)) {
        fuse::Log("underflow: handle {}, count {}, object {}", handle, n,
                  obj->count - static_cast<int64_t>(std::min<uint64_t>(n, INT64_MAX)));
        n = static_cast<uint64_t>(obj->count);
    }
    obj->count -= static_cast<int64_t>(n);
    if (obj->count == 0) {
        m_handles[handle].reset();
        m_freeIds.push_back(handle);
        --m_used;
        obj->handle = 0;
        return {true, obj};
    }
    return {false, obj};
}

uint64_t PortableHandleMap::Handle(const Handled& obj) const {
    std::shared_lock lock(m_mutex);
    return obj.count == 0 ? 0 : obj.handle;
}

bool PortableHandleMap::Has(uint64_t handle) const {
    std::shared_lock lock(m_mutex);
    return handle < m_handles.size() && m_handles[handle] != nullptr;
}

std::pair<uint64_t, uint64_t> PortableHandleMap::Register(const std::shared_ptr<Handled>& obj) {
    std::unique_lock lock(m_mutex);
    if (obj->count != 0) {
        ++obj->count;
        return {obj->handle, obj->generation};
    }
    uint64_t h;
    if (!m_freeIds.empty()) {
        h = m_freeIds.back();
        m_freeIds.pop_back();
        m_handles[h] = obj;
    } else {
        h = m_handles.size();
        m_handles.push_back(obj);
    }
    // A recycled id gets a new generation, so the pair still tells the new object from the
    // previous holder of the same id.
    ++m_generation;
    ++m_used;
    obj->handle = h;
    obj->generation = m_generation;
    obj->count = 1;
    return {h, m_generation};
}

}  // namespace nodefs
