#pragma once

#include <QString>

#include "rx/Observable.h"

namespace cofferix {

// Renews the access token (the token service). The stream emits the new token once and
// completes, or fails; concurrent callers share one renewal.
class APIServiceRenewTokenDelegate {
public:
    virtual ~APIServiceRenewTokenDelegate() = default;
    virtual rx::Observable<QString> refreshToken() = 0;
};

}  // namespace cofferix
