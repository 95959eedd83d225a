#pragma once

namespace cofferix {

// Adds the organisation screens' strings to the main string table, once.
void loadOrganizationResources();

}  // namespace cofferix
