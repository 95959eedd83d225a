#pragma once

namespace cofferix {

// Loads the resets' texts (and those of the identity screens they show) once.
void loadResetScreenResources();

}  // namespace cofferix
