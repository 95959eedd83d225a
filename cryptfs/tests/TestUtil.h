#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "internal/cryptocore/Bytes.h"

namespace cryptfs::testutil {

inline Bytes Unhex(std::string_view hex) {
    Bytes out;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    int hi = -1;
    for (char c : hex) {
        int v = nibble(c);
        if (v < 0) {
            continue;  // spaces between groups
        }
        if (hi < 0) {
            hi = v;
        } else {
            out.push_back(static_cast<uint8_t>(hi * 16 + v));
            hi = -1;
        }
    }
    return out;
}

inline std::string Hex(ByteView b) {
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (uint8_t c : b) {
        s += d[c >> 4];
        s += d[c & 15];
    }
    return s;
}

inline Bytes Seq(size_t n, uint8_t start = 0) {
    Bytes b(n);
    for (size_t i = 0; i < n; i++) {
        b[i] = static_cast<uint8_t>(start + i);
    }
    return b;
}

// Death tests in a process that has helper threads.
inline void UseThreadsafeDeathTests() {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
}

}  // namespace cryptfs::testutil
