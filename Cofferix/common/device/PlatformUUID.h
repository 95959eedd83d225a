#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace cofferix {

using Id128 = std::array<uint8_t, 16>;

// Derives this machine's identifier for one application: 0 and `id` filled, or a negative errno.
using AppSpecificIdSource = std::function<int(const Id128& applicationId, Id128& id)>;

// The machine's identifier for Cofferix in the form 8-4-4-4-12 of upper-case hexadecimal, the
// same on every call on this machine; none when the machine has no (valid) machine id. The raw
// machine id is never handed out, only the platform's derivation of it for our application id.
std::optional<QString> readPlatformUUID();
std::optional<QString> readPlatformUUID(const AppSpecificIdSource& source);

// The platform's derivation: sd_id128_get_machine_app_specific() of libsystemd.
int machineAppSpecificId(const Id128& applicationId, Id128& id);

}  // namespace cofferix
