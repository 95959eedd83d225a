#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cxinterface/CXSecretBytes.h"
#include "lockers/records/ConfigVersion.h"

namespace api {
class JsonObjectReader;
class JsonObjectWriter;
}  // namespace api

namespace cofferix {

// The opened value of a current locker's vault item: the one place where its keys live. Decoding
// fails whole (api::DecodingError) on a missing or mistyped required member or an unknown
// configuration version; optional members read null as absent and are left out when absent.
struct FolderItemValue {
    static constexpr std::string_view kRecordName = "FolderItemValue";

    // The key texts as stored (Base64). Lengths are checked where the keys are used.
    struct ItemKeys {
        static constexpr std::string_view kRecordName = "ItemKeys";

        CXSecretBytes encryptionSecretKey;
        CXSecretBytes signingSecretKey;
        CXSecretBytes volumeKey;

        static ItemKeys read(const api::JsonObjectReader& reader);
        void write(api::JsonObjectWriter& writer) const;
    };

    std::optional<std::string> name;
    std::string id;
    ItemKeys keys;
    std::optional<ConfigVersion> configVersion;
    std::int32_t cryptoVersion = 0;
    std::optional<std::string> shardUrlPath;
    // Read when present (absent is false), so a value written again keeps the core's flag.
    bool markedForDeletion = false;

    static FolderItemValue read(const api::JsonObjectReader& reader);
    void write(api::JsonObjectWriter& writer) const;

    // For logs and test output: members and the key texts' lengths, never a key.
    std::string debugDescription() const;
};

}  // namespace cofferix
