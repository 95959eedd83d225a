// The per-file attribute blob the sync engine keeps on every entry, read back from the disk
// where any program of the user may have written it. Reading never fails (an unknown pin state
// byte is kept as it is); what was read writes back to a blob that reads the same.

#include "cxfs/VexoAttr.h"

#include <cstddef>
#include <cstdint>
#include <span>

#include "Invariant.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using cxfs::VexoAttr;
    using fuzzsupport::require;
    const auto attr = VexoAttr::fromBlob(std::as_bytes(std::span(data, size)));
    (void)attr.toString();
    const auto blob = attr.toBlob();
    require(blob.size() == VexoAttr::kShortSize || blob.size() == VexoAttr::kFullSize,
            "a written blob has one of the two sizes");
    require(VexoAttr::fromBlob(blob) == attr, "a written blob reads back the same");
    return 0;
}
