/*
 * Converts between Qt byte arrays and std::byte vectors: one direction copies, the other returns a
 * view onto the vector's own storage.
 */
#include "QtBytes.h"

namespace cxcore::utils {

std::vector<std::byte> toBytes(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const std::byte*>(bytes.constData());
    return {data, data + bytes.size()};
}

QByteArray fromBytes(const std::vector<std::byte>& bytes) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<int>(bytes.size()));
}

}  // namespace cxcore::utils
