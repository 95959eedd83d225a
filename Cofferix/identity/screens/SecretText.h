#pragma once

#include <QString>

#include "cxinterface/CXSecretBytes.h"

namespace cofferix {

// A field's text as UTF-8 secret bytes; the intermediate UTF-8 copy is zeroed before it goes.
CXSecretBytes secretFromText(const QString& text);
// The bytes as text, only to fill a field or a label.
QString textFromSecret(const CXSecretBytes& secret);
// Loads the identity screens' texts and the unlock screen's images once.
void loadIdentityScreenResources();

}  // namespace cofferix
