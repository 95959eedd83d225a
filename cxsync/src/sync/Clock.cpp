#include "sync/Clock.h"

namespace cxsync {

namespace {
class SystemClock final : public Clock {
public:
    std::chrono::system_clock::time_point now() const override {
        return std::chrono::system_clock::now();
    }
};
}  // namespace

const Clock& systemClock() noexcept {
    static const SystemClock clock;
    return clock;
}

}  // namespace cxsync
