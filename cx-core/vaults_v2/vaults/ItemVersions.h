#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "cxcrypto/BaseKey.h"
#include "cxuuid/Uuid.h"

namespace cxcore::vaults_v2 {

// What the client accepted of each item's value: the highest value version, the signature of
// the value it had, and the signatures of the values it superseded. The value signature covers
// the value only, so the service could hand out an older value of an item, signed as it was
// then; this record refuses one it can know is old. Thread-safe; one per signed-in user.
class ItemVersions {
public:
    // How many superseded values of an item are remembered.
    static constexpr std::size_t kSupersededKept = 16;

    // Takes the value (`valueSignature`, labelled `valueVersion`) of the item as its newest,
    // or raises ZkApiException SignatureValidationFailed, recording nothing, for a version older
    // than the one accepted, for another value under that same version, and for a value that a
    // newer one has replaced, whatever its label. Version texts are UTC times
    // "YYYY-MM-DD HH:MM:SS.ffffff"; others are ordered by nothing but their value.
    void accept(const cxuuid::Uuid& itemId, const std::string& valueVersion,
                const cxcrypto::Ed25519Signature& valueSignature);
    // Whether accept would take it; changes nothing.
    [[nodiscard]] bool wouldAccept(const cxuuid::Uuid& itemId, const std::string& valueVersion,
                                   const cxcrypto::Ed25519Signature& valueSignature) const;

private:
    struct Accepted {
        std::string version;
        cxcrypto::Ed25519Signature signature;
        std::deque<cxcrypto::Ed25519Signature> superseded;
    };

    bool acceptable(const Accepted& accepted, const std::string& valueVersion,
                    const cxcrypto::Ed25519Signature& valueSignature) const;

    mutable std::mutex m_mutex;
    std::map<cxuuid::Uuid, Accepted> m_items;
};

}  // namespace cxcore::vaults_v2
