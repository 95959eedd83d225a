#pragma once

#include <QString>
#include <optional>

#include "rx/Observable.h"

namespace cofferix {

// The token service as the core client sees it. The renewal hands the new token to the core
// (`updateToken` on the client's scheduler) before it delivers it, and one renewal in flight
// serves every caller that asks while it runs. Safe from any thread.
class CXCoreClientTokenRefreshDelegate {
public:
    virtual ~CXCoreClientTokenRefreshDelegate() = default;

    // The vault token stored now, if any.
    virtual std::optional<QString> currentToken() const = 0;
    // Emits the new token once and completes, or fails.
    virtual rx::Observable<QString> renewToken() = 0;
};

}  // namespace cofferix
