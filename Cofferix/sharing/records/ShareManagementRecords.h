#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace api {

class JsonObjectReader;
class JsonObjectWriter;

// One element of the body that removes recipients from a shared item, signed for "remove".
// Every member is required and always written.
struct DeleteUserFromSharedLockerRequestBodyElement {
    // A removed recipient with an identity.
    struct Key {
        std::string identityKeyID;

        static Key read(const JsonObjectReader& reader);
        void write(JsonObjectWriter& writer) const;
    };
    // A withdrawn address without an identity.
    struct Pending {
        std::string email;

        static Pending read(const JsonObjectReader& reader);
        void write(JsonObjectWriter& writer) const;
    };

    std::string itemID;
    std::string identityKeyID;
    std::string actionSignature;
    std::vector<Key> keys;
    std::vector<Pending> pending;

    static DeleteUserFromSharedLockerRequestBodyElement read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

// One element of the body with which a recipient leaves a shared item, signed for "remove-all".
struct LeaveFromSharedLockerRequestBodyElement {
    std::string itemID;
    std::string identityKeyID;
    std::string actionSignature;

    static LeaveFromSharedLockerRequestBodyElement read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

// The parameters of the share listing; each written only when present.
struct GetSharesRequestBody {
    std::optional<std::int64_t> sharerUserId;
    std::optional<std::int64_t> receiverUserId;
    std::optional<bool> withKeys;

    static GetSharesRequestBody read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

// The outcome of the share screen's e-mail validation for its last address; no JSON form.
struct ShareEmailValidationInfo {
    std::string lastElementInfo;
    std::string lastElementTooltip;

    friend bool operator==(const ShareEmailValidationInfo&,
                           const ShareEmailValidationInfo&) = default;
};

}  // namespace api
