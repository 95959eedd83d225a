#pragma once

#include <optional>

#include "api/records/LockerItem.h"
#include "cxinterface/CXSecretBytes.h"
#include "foundation/ServiceName.h"
#include "rx/Observable.h"

namespace cofferix {

// The organisation's root folder item as the organisations area keeps it. Safe from any thread.
class RootFolderServicePort {
public:
    virtual ~RootFolderServicePort() = default;
    // None when no root folder item is stored.
    virtual std::optional<api::LockerItem> rootFolderItem() const = 0;
    // For a member without one: the identity items refreshed, a root folder made and created
    // when none is found there, the items refreshed again; emits the stored root folder item
    // once. Fails with the step's error (nothing is created twice: a folder the service already
    // has is found by the first refresh). Delivers on the main queue; never waits on it.
    virtual rx::Observable<api::LockerItem> createRootFolderIfMissing(
        const CXSecretBytes& identitySecretKey) = 0;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, RootFolderServicePort);
