#pragma once

#include "reachability/RouteSocket.h"

namespace reachability::testing {

// A socket that the kernel lets be made but refuses to subscribe: starting a monitor fails.
class RefusingRouteSocket final : public RouteSocket {
public:
    std::error_code subscribe(std::uint32_t) override {
        return std::make_error_code(std::errc::permission_denied);
    }
    std::error_code send(std::span<const std::byte>) override { return {}; }
    std::error_code receive(std::vector<std::byte>& into) override {
        into.clear();
        return {};
    }
    void interrupt() override {}
};

}  // namespace reachability::testing
