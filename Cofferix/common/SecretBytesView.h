#pragma once

#include <QByteArray>

#include "cxinterface/CXSecretBytes.h"

namespace cofferix {

// The secret's bytes seen as a QByteArray without a copy, for parsing in place; valid while the
// secret lives and unchanged.
inline QByteArray secretBytesView(const CXSecretBytes& secret) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(secret.bytes().data()),
                                   static_cast<int>(secret.size()));
}

}  // namespace cofferix
