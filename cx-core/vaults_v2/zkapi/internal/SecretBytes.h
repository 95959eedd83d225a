#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "cxcrypto/BaseKey.h"

namespace zkapi::internal {

// Clears a buffer of decrypted bytes when the scope ends, however it ends.
class WipedBytes {
public:
    explicit WipedBytes(std::vector<std::byte>& bytes) : m_bytes(bytes) {}
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
    ~WipedBytes() { cxcrypto::detail::secureZero(m_bytes.data(), m_bytes.size()); }

private:
    std::vector<std::byte>& m_bytes;
};

// Decrypted key bytes arrive in a plain vector; they live only until they are in their key type.
template <typename Key>
Key takeKey(std::vector<std::byte> plain) {
    const WipedBytes wipe(plain);
    return Key::fromBytes(std::span<const std::byte>(plain));
}

// Best effort for the secret texts of inputs taken by value: their buffers are cleared when the
// scope ends, however it ends.
class WipedTexts {
public:
    explicit WipedTexts(std::initializer_list<std::string*> texts) : m_texts(texts) {}
    WipedTexts(const WipedTexts&) = delete;
    WipedTexts& operator=(const WipedTexts&) = delete;
    ~WipedTexts() {
        for (std::string* text : m_texts) {
            cxcrypto::detail::secureZero(text->data(), text->size());
            text->clear();
        }
    }

private:
    std::vector<std::string*> m_texts;
};

}  // namespace zkapi::internal
