#pragma once

#include <array>
#include <cstdint>

namespace cxsync {

// Key material of one encrypted object. A plain value that travels with tree nodes; each copy
// wipes its bytes when it goes.
struct FileKey {
    std::array<std::uint8_t, 32> key{};
    std::array<std::uint8_t, 16> iv{};
    std::array<std::uint8_t, 16> tag{};

    FileKey() = default;
    FileKey(const std::array<std::uint8_t, 32>& k, const std::array<std::uint8_t, 16>& i,
            const std::array<std::uint8_t, 16>& t)
        : key(k), iv(i), tag(t) {}
    FileKey(const FileKey&) = default;
    FileKey& operator=(const FileKey&) = default;
    ~FileKey();

    friend bool operator==(const FileKey&, const FileKey&) = default;
};

}  // namespace cxsync
