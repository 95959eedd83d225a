#include "vaults/ItemVersions.h"

#include <algorithm>
#include <string_view>

#include "zkapi/internal/Signatures.h"

namespace cxcore::vaults_v2 {

namespace {

// A UTC time "YYYY-MM-DD HH:MM:SS.ffffff": of one width, so that two order as their texts do.
bool isTimeText(const std::string& text) {
    static constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd.dddddd";
    if (text.size() != kShape.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool ItemVersions::acceptable(const Accepted& accepted, const std::string& valueVersion,
                              const cxcrypto::Ed25519Signature& valueSignature) const {
    if (valueSignature == accepted.signature) {
        // The value accepted last, listed again: under its own version only.
        return valueVersion == accepted.version;
    }
    if (valueVersion == accepted.version ||
        std::find(accepted.superseded.begin(), accepted.superseded.end(), valueSignature) !=
            accepted.superseded.end()) {
        return false;
    }
    if (isTimeText(accepted.version) && isTimeText(valueVersion)) {
        return valueVersion > accepted.version;
    }
    return true;
}

bool ItemVersions::wouldAccept(const cxuuid::Uuid& itemId, const std::string& valueVersion,
                               const cxcrypto::Ed25519Signature& valueSignature) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_items.find(itemId);
    return found == m_items.end() || acceptable(found->second, valueVersion, valueSignature);
}

void ItemVersions::accept(const cxuuid::Uuid& itemId, const std::string& valueVersion,
                          const cxcrypto::Ed25519Signature& valueSignature) {
    std::lock_guard lock(m_mutex);
    const auto found = m_items.find(itemId);
    if (found == m_items.end()) {
        m_items.emplace(itemId, Accepted{valueVersion, valueSignature, {}});
        return;
    }
    Accepted& accepted = found->second;
    if (!acceptable(accepted, valueVersion, valueSignature)) {
        zkapi::internal::throwSignatureInvalid();
    }
    if (valueSignature == accepted.signature) {
        return;
    }
    accepted.superseded.push_back(accepted.signature);
    if (accepted.superseded.size() > kSupersededKept) {
        accepted.superseded.pop_front();
    }
    accepted.version = valueVersion;
    accepted.signature = valueSignature;
}

}  // namespace cxcore::vaults_v2
