#pragma once

#include <optional>
#include <string>
#include <vector>

namespace api {

class JsonObjectReader;
class JsonObjectWriter;

// One key holder of a shared item; the owner's roles hold "owner". Roles are free text.
struct SharesReponse {
    std::optional<std::string> email;
    std::string sharerEmail;
    std::optional<std::vector<std::string>> itemAcls;

    static SharesReponse read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

// One address invited without an account.
struct PendingResponse {
    std::string email;
    std::vector<std::string> accessRoles;

    static PendingResponse read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

// The answer to a share request: the key holders after it (the owner among them) and the
// pending invitations. Both lists are required; one bad element fails the whole answer.
struct ShareItemResponse {
    std::vector<SharesReponse> shares;
    std::vector<PendingResponse> pendings;

    static ShareItemResponse read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

}  // namespace api
