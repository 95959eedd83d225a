/*
 * Hands the key to each requester on that requester's queue, at once when it is held and otherwise
 * from unlock().
 */
#include "userstore/testing/HeldSecretKeyGate.h"

#include "dispatch/Queue.h"

namespace userstoretest {

void HeldSecretKeyGate::requestSecretKey(dispatch::Queue& queue, Completion completion) {
    std::lock_guard lock(m_mutex);
    if (m_key) {
        queue.async([key = *m_key, completion = std::move(completion)] { completion(key); });
        return;
    }
    // Just the queue's address is kept, so the queue must live until unlock().
    m_waiting.emplace_back(&queue, std::move(completion));
}

void HeldSecretKeyGate::unlock(CXSecretBytes key) {
    std::vector<std::pair<dispatch::Queue*, Completion>> waiting;
    {
        // One lock covers both steps, so a request either sees the key or is in the swapped list.
        std::lock_guard lock(m_mutex);
        m_key = key;
        waiting.swap(m_waiting);
    }
    for (auto& [queue, completion] : waiting) {
        queue->async([key, completion = std::move(completion)] { completion(key); });
    }
}

std::size_t HeldSecretKeyGate::waiting() const {
    std::lock_guard lock(m_mutex);
    return m_waiting.size();
}

}  // namespace userstoretest
