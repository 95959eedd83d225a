#pragma once

#include "internal/cryptocore/Bytes.h"
#include "internal/cryptocore/Error.h"

namespace cryptfs::nametransform {

// Appends p = 16 - (n mod 16) bytes of value p (1 to 16).
Bytes pad16(ByteView orig);
// The data without its padding, or an error saying what is wrong with the padding.
Result<Bytes> unPad16(ByteView padded);

}  // namespace cryptfs::nametransform
