#pragma once

#include <QString>
#include <optional>

#include "lockers/creation/FreshUserLockersCreateService.h"

namespace cofferix {

// The welcome file among the application's resources; none when it is not there.
std::optional<QString> welcomeFileResource(const FreshUserLockersCreateService::File& file);

}  // namespace cofferix
