#pragma once

#include <cstdint>

namespace cxcore {

// Which of the services' deployments a session talks to.
enum class BackendEnvironmentType : std::int32_t {
    production = 0,
    staging = 1,
};

}  // namespace cxcore
