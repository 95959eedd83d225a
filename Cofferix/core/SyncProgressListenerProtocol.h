#pragma once

#include <cstdint>

namespace cofferix {

// Follows a sync's progress as whole percentages of the file reporting now. Called on the core's
// transfer threads: an implementation moves to its own thread.
class SyncProgressListenerProtocol {
public:
    virtual ~SyncProgressListenerProtocol() = default;
    virtual void syncProgressChanged(std::int64_t progress) = 0;
};

}  // namespace cofferix
