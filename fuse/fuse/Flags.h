#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fuse {

struct FlagName {
    uint64_t bit;
    std::string_view name;
};

// Names of the set bits joined with ","; `fallback` when no name was taken (and it is not
// empty); leftover bits as 0x%x.
std::string FlagString(std::span<const FlagName> names, uint64_t value,
                       std::string_view fallback = {});

// Name tables of the trace (Linux values).
std::span<const FlagName> OpenFlagNames();
std::span<const FlagName> ReleaseFlagNames();
std::span<const FlagName> OpenReplyFlagNames();
std::span<const FlagName> AccessMaskNames();
std::span<const FlagName> ReadFlagNames();
std::span<const FlagName> WriteFlagNames();
std::span<const FlagName> InitFlagNames();

}  // namespace fuse
