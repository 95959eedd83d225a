#pragma once

#include "api/records/CofferixItems.h"
#include "foundation/ServiceName.h"
#include "rx/Observable.h"

namespace dispatch {
class Queue;
}

namespace cofferix {

// The signed-in user's identity items of the types "folder" and "option", as the account service
// lists them.
class FolderItemsServiceProtocol {
public:
    virtual ~FolderItemsServiceProtocol() = default;

    // A cold stream of one response per subscription, in the service's order, with the items'
    // secrets when `withSecrets` and the deleted items when `withDeleted`, delivered on `queue`
    // (the request execution's default queue when none). Fails at once with CommonError
    // userNotFound without a signed-in user with an identity; request and decoding errors fail
    // the stream as they come. Safe from any thread.
    virtual rx::Observable<api::CofferixItems> fetchItems(bool withSecrets, bool withDeleted,
                                                          dispatch::Queue* queue) = 0;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, FolderItemsServiceProtocol);
