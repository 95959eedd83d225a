/*
 * Answers key requests at once while a key is held and otherwise keeps them until unlock().
 * Waiting queues are kept by address and must live until then.
 */
#include "lockers/testing/ServingGate.h"

#include "dispatch/Queue.h"

namespace lockerstest {

void ServingGate::requestSecretKey(dispatch::Queue& queue, Completion completion) {
    ++requests;
    if (m_key) {
        // Carries its own copy, so lock() can't take the key from a posted answer.
        queue.async([completion = std::move(completion), key = *m_key] { completion(key); });
        return;
    }
    m_waiting.emplace_back(&queue, std::move(completion));
}

void ServingGate::unlock(const CXSecretBytes& key) {
    m_key = key;
    auto waiting = std::move(m_waiting);
    m_waiting.clear();
    for (auto& [queue, completion] : waiting) {
        queue->async([completion = std::move(completion), key] { completion(key); });
    }
}

}  // namespace lockerstest
