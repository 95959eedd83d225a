#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace cxutil {

// A first-in, first-out list whose withdrawals only mark a slot empty, so that walking it stays
// a flat scan and removing costs no shifting. Empty slots are squeezed out when the list has to
// grow. No lock: the owner serialises every call.
template <typename T>
class SparseQueue {
    using Slots = std::vector<std::optional<T>>;

public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = T*;
        using reference = T&;

        iterator() = default;
        reference operator*() const { return **m_at; }
        pointer operator->() const { return &**m_at; }
        iterator& operator++() {
            ++m_at;
            skipEmpty();
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.m_at == b.m_at; }

    private:
        friend class SparseQueue;
        iterator(typename Slots::iterator at, typename Slots::iterator end) : m_at(at), m_end(end) {
            skipEmpty();
        }
        void skipEmpty() {
            while (m_at != m_end && !m_at->has_value()) {
                ++m_at;
            }
        }
        typename Slots::iterator m_at{};
        typename Slots::iterator m_end{};
    };

    iterator begin() {
        m_head = std::min(m_head, m_slots.size());  // a moved-from queue keeps no slots
        iterator first(m_slots.begin() + static_cast<std::ptrdiff_t>(m_head), m_slots.end());
        // Every slot before the first live one stays empty until the next squeeze, so a queue
        // drained from the front does not walk its withdrawn slots again on every call.
        m_head = static_cast<std::size_t>(first.m_at - m_slots.begin());
        return first;
    }
    iterator end() { return iterator(m_slots.end(), m_slots.end()); }

    bool empty() const { return m_slots.size() == m_empty; }
    std::size_t size() const { return m_slots.size() - m_empty; }
    std::uint64_t emptySlots() const { return m_empty; }
    std::size_t slots() const { return m_slots.size(); }

    template <typename... Args>
    T& emplace_back(Args&&... args) {
        if (m_slots.size() == m_slots.capacity()) {
            removeEmptyElements();
            const std::size_t wanted = std::min(m_slots.max_size(), 2 * m_slots.size() + 2);
            m_slots.reserve(wanted);
        }
        return m_slots.emplace_back(std::in_place, std::forward<Args>(args)...).value();
    }

    // Withdraws the value at the iterator; returns the next live value or end().
    iterator erase(iterator at) {
        if (at == end()) {
            return at;
        }
        at.m_at->reset();
        ++m_empty;
        if (m_empty == m_slots.size()) {
            clear();
            return end();
        }
        ++at;
        return at;
    }

    void pop_front() { erase(begin()); }

    void clear() {
        m_slots.clear();
        m_empty = 0;
        m_head = 0;
    }

    void removeEmptyElements() {
        m_slots.erase(
            std::remove_if(m_slots.begin(), m_slots.end(),
                           [](const std::optional<T>& slot) { return !slot.has_value(); }),
            m_slots.end());
        m_empty = 0;
        m_head = 0;
    }

private:
    Slots m_slots;
    std::uint64_t m_empty = 0;
    std::size_t m_head = 0;  // no live slot before this one
};

}  // namespace cxutil
