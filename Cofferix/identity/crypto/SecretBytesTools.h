#pragma once

#include <string>

#include "cxinterface/CXSecretBytes.h"

namespace cofferix {

// Whether two secrets hold the same bytes. The time taken depends on their lengths only, never on
// where they differ.
[[nodiscard]] bool sameSecret(const CXSecretBytes& a, const CXSecretBytes& b) noexcept;

// The characters of a text that holds a secret (a writer's or reader's output), which is wiped in
// place: only the CXSecretBytes copy is left.
CXSecretBytes takeSecretText(std::string& text);

}  // namespace cofferix
