#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "rx/Observer.h"
#include "storage/user/FolderItemsServiceProtocol.h"

namespace userstoretest {

// A folder items service whose fetches wait until the test answers them, each on the queue the
// fetch was given (the main queue when none).
class ScriptedFolderItemsService final : public cofferix::FolderItemsServiceProtocol {
public:
    struct Call {
        bool withSecrets = false;
        bool withDeleted = false;
        dispatch::Queue* queue = nullptr;
    };

    rx::Observable<api::CofferixItems> fetchItems(bool withSecrets, bool withDeleted,
                                                  dispatch::Queue* queue) override;

    std::vector<Call> calls() const;
    // Answers the fetch subscribed as number `index` (from 0).
    void respond(std::size_t index, api::CofferixItems response);
    void fail(std::size_t index, rx::Error error);

private:
    struct Pending {
        Call call;
        rx::Observer<api::CofferixItems> observer;
    };
    Pending take(std::size_t index) const;

    mutable std::mutex m_mutex;
    std::vector<Pending> m_pending;
};

}  // namespace userstoretest
