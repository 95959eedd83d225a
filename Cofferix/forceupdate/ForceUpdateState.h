#pragma once

namespace cofferix {

// What the forced-update screen shows: the offer, the download, the failure, the restart.
enum class ForceUpdateState { update, downloading, error, restart };

// The answer the screen gives to the update driver: install the found update, or install it and
// relaunch.
enum class ForceUpdateStateAction { update, restart };

}  // namespace cofferix
