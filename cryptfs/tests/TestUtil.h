/*
 * Helpers shared by the tests: conversion between hex text and bytes, rising byte sequences, a
 * temporary folder that lives as long as its object, and the death-test style for processes with
 * threads. Only the folder holds a resource, and it cannot be copied, since two destructors would
 * then close one descriptor and remove one folder.
 */
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "internal/cryptocore/Bytes.h"

namespace cryptfs::testutil {

inline Bytes Unhex(std::string_view hex) {
    Bytes out;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    // Holds the first digit of a pair, or -1 between pairs: "4f" gives 4 * 16 + 15 = 79.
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
    return ToHex(b);
}

inline Bytes Seq(size_t n, uint8_t start = 0) {
    Bytes b(n);
    for (size_t i = 0; i < n; i++) {
        // Values wrap at 256: a start of 250 gives 250 to 255, then 0.
        b[i] = static_cast<uint8_t>(start + i);
    }
    return b;
}

// A fresh folder on the root disk, removed with its content at the end; dirfd() is open on it.
class TempDir {
public:
    TempDir() {
        std::string tmpl = "/var/tmp/cryptfs-test-XXXXXX";
        // mkdtemp replaces the X characters in place, so the path is taken from tmpl only
        // afterwards.
        if (mkdtemp(tmpl.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        m_path = tmpl;
        m_fd = open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    ~TempDir() {
        close(m_fd);
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    int dirfd() const { return m_fd; }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    int m_fd = -1;
};

// Death tests in a process that has helper threads.
inline void UseThreadsafeDeathTests() {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
}

}  // namespace cryptfs::testutil
