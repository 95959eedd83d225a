#pragma once

#include <string>

#include "foundation/ServiceName.h"
#include "rx/Observable.h"

namespace cofferix {

// The share messages the notification broker delivers, as their wire type texts
// ("item_share_accept", ...). Values may come on any thread.
class ShareMessagesSource {
public:
    virtual ~ShareMessagesSource() = default;
    virtual rx::Observable<std::string> shareMessageTypes() = 0;
};

// While the broker's messages do not reach sharing: a stream that never emits.
class NoShareMessages final : public ShareMessagesSource {
public:
    rx::Observable<std::string> shareMessageTypes() override {
        return rx::Observable<std::string>::create([](rx::Observer<std::string>) {});
    }
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, ShareMessagesSource);
