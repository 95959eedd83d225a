#include "identity/records/RecoveryKeyMaker.h"

#include <string>
#include <vector>

namespace cofferix {
namespace {

constexpr std::size_t kRecoveryKeyLength = 25;
constexpr int kRandomByteCount = 32;

// Through a volatile pointer, so the zeroing of a buffer about to go is kept.
void wipe(std::vector<std::uint8_t>& bytes) noexcept {
    volatile std::uint8_t* data = bytes.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        data[i] = 0;
    }
}

}  // namespace

CXSecretBytes recoveryKeyText(const CXSecretBytes& rawText) {
    std::vector<std::uint8_t> kept;
    kept.reserve(kRecoveryKeyLength);
    for (const char c : rawText.text()) {
        if (kept.size() == kRecoveryKeyLength) {
            break;
        }
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        const bool alphanumeric = (upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9');
        if (!alphanumeric || upper == 'I' || upper == 'O' || upper == '1' || upper == '0') {
            continue;
        }
        kept.push_back(static_cast<std::uint8_t>(upper));
    }
    CXSecretBytes text(kept);
    wipe(kept);
    return text;
}

RecoveryKey makeRecoveryKey(const CryptoToolbox& toolbox, const CXSecretBytes& secretKey,
                            std::string_view salt) {
    // About one draw in four million keeps fewer than 25 characters: draw again rather than
    // hand out a shorter, weaker key.
    CXSecretBytes plain = recoveryKeyText(toolbox.randomBytesBase64(kRandomByteCount));
    while (plain.size() < kRecoveryKeyLength) {
        plain = recoveryKeyText(toolbox.randomBytesBase64(kRandomByteCount));
    }
    const CXSecretBytes key = toolbox.derivePasswordKey(plain, salt, CXBase64Variant::standard);
    std::string encrypted = toolbox.encryptXChaCha20Base64(secretKey.bytes(), key);
    return RecoveryKey{std::move(encrypted), std::move(plain), kRandomByteCount};
}

}  // namespace cofferix
