// The plain form of a locker's icons object, as it comes out of decryption: a protobuf icon
// list. Only the core's own exceptions may leave the reader.

#include "cxcs/v1/Icons.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cxexception/CxException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto icons =
            cxcs::v1::parseIcons(std::string_view(reinterpret_cast<const char*>(data), size));
        // What was read must serialise again.
        (void)cxcs::v1::serializeIcons(icons);
    } catch (const cxexception::CxException&) {
    }
    return 0;
}
