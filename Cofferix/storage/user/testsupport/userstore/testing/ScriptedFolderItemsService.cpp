/*
 * Records each subscription to a fetch and leaves it open until the test answers it by index.
 * Entries stay in the list after an answer, so the indexes never shift. The mutex guards that
 * list, while the answers themselves are queued outside the lock.
 */
#include "userstore/testing/ScriptedFolderItemsService.h"

#include <stdexcept>

#include "dispatch/MainQueue.h"

namespace userstoretest {

rx::Observable<api::CofferixItems> ScriptedFolderItemsService::fetchItems(bool withSecrets,
                                                                          bool withDeleted,
                                                                          dispatch::Queue* queue) {
    // Nothing is recorded before a subscription, and subscribing twice makes two entries. The
    // lambda holds a bare this, so the service must outlive the observable.
    return rx::Observable<api::CofferixItems>::create(
        [this,
         call = Call{withSecrets, withDeleted, queue}](rx::Observer<api::CofferixItems> observer) {
            std::lock_guard lock(m_mutex);
            m_pending.push_back({call, std::move(observer)});
        });
}

std::vector<ScriptedFolderItemsService::Call> ScriptedFolderItemsService::calls() const {
    std::lock_guard lock(m_mutex);
    std::vector<Call> calls;
    for (const Pending& pending : m_pending) {
        calls.push_back(pending.call);
    }
    return calls;
}

// Returns a copy, so the observer can be used once the lock is released. With two recorded
// fetches, index 2 throws.
ScriptedFolderItemsService::Pending ScriptedFolderItemsService::take(std::size_t index) const {
    std::lock_guard lock(m_mutex);
    if (index >= m_pending.size()) {
        throw std::out_of_range("no such fetch");
    }
    return m_pending[index];
}

void ScriptedFolderItemsService::respond(std::size_t index, api::CofferixItems response) {
    Pending pending = take(index);
    dispatch::Queue& queue = pending.call.queue ? *pending.call.queue : dispatch::main();
    queue.async([observer = pending.observer, response = std::move(response)] {
        observer.onNext(response);
        observer.onCompleted();
    });
}

void ScriptedFolderItemsService::fail(std::size_t index, rx::Error error) {
    Pending pending = take(index);
    dispatch::Queue& queue = pending.call.queue ? *pending.call.queue : dispatch::main();
    queue.async([observer = pending.observer, error] { observer.onError(error); });
}

}  // namespace userstoretest
