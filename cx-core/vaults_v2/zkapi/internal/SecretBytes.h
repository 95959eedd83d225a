#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "cxcrypto/BaseKey.h"

namespace zkapi::internal {

// Decrypted key bytes arrive in a plain vector; they live only until they are in their key type.
template <typename Key>
Key takeKey(std::vector<std::byte> plain) {
    struct Wipe {
        std::vector<std::byte>& bytes;
        ~Wipe() { cxcrypto::detail::secureZero(bytes.data(), bytes.size()); }
    } wipe{plain};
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
