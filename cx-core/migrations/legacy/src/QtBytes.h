#pragma once

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

// Between Qt's byte arrays and the byte buffers of the cryptography layer.
namespace cxcore::utils {

std::vector<std::byte> toBytes(const QByteArray& bytes);

// Wraps without copying: valid only while `bytes` lives unchanged.
QByteArray fromBytes(const std::vector<std::byte>& bytes);

// The caller passes exactly N bytes.
template <std::size_t N>
std::array<std::byte, N> toArray(const QByteArray& bytes) {
    std::array<std::byte, N> out{};
    const auto* data = reinterpret_cast<const std::byte*>(bytes.constData());
    std::copy_n(data, std::min<std::size_t>(N, static_cast<std::size_t>(bytes.size())),
                out.begin());
    return out;
}

}  // namespace cxcore::utils
