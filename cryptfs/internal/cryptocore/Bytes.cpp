/*
 * Keeps key bytes in libsodium's guarded heap and clears them on release. The sized constructors
 * go through allocate, and a buffer has one owner at a time, so Wipe, run by the destructor or a
 * move assignment, frees it once.
 */
#include "internal/cryptocore/Bytes.h"

#include <sodium.h>

#include <cstring>
#include <new>

#include "internal/tlog/Log.h"

namespace cryptfs {

namespace {

void initSodium() {
    // sodium_init gives 0 on first success and 1 when already done, so a negative result is the
    // failure; the static runs it once even when several threads arrive together.
    static const bool ok = sodium_init() >= 0;
    if (!ok) {
        tlog::Fatal("sodium_init failed");
    }
}

uint8_t* allocate(size_t n) {
    initSodium();
    // Zero length is held as a null pointer, which the constructors and Wipe skip.
    if (n == 0) {
        return nullptr;
    }
    auto* p = static_cast<uint8_t*>(sodium_malloc(n));
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

}  // namespace

SecretBytes::SecretBytes(size_t n) : m_data(allocate(n)), m_size(n) {
    // sodium_malloc does not return zeroed memory.
    if (m_data != nullptr) {
        std::memset(m_data, 0, n);
    }
}

SecretBytes::SecretBytes(ByteView src) : m_data(allocate(src.size())), m_size(src.size()) {
    if (m_data != nullptr) {
        std::memcpy(m_data, src.data(), src.size());
    }
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : m_data(other.m_data), m_size(other.m_size) {
    other.m_data = nullptr;
    other.m_size = 0;
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    // Without this test a self-move would free the buffer and lose the key.
    if (this != &other) {
        Wipe();
        m_data = other.m_data;
        m_size = other.m_size;
        other.m_data = nullptr;
        other.m_size = 0;
    }
    return *this;
}

void SecretBytes::Wipe() {
    if (m_data != nullptr) {
        sodium_memzero(m_data, m_size);
        sodium_free(m_data);  // also zeroes, and unlocks the pages
    }
    m_data = nullptr;
    m_size = 0;
}

std::string ToHex(ByteView bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(bytes.size() * 2);
    for (uint8_t c : bytes) {
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

void Memzero(std::span<uint8_t> bytes) {
    sodium_memzero(bytes.data(), bytes.size());
}

}  // namespace cryptfs
