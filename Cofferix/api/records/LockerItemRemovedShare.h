#pragma once

#include <optional>
#include <string>

namespace api {

class JsonObjectReader;
class JsonObjectWriter;

// An item of the items response whose share to the user was removed.
struct LockerItemRemovedShare {
    std::string id;
    std::string type;
    std::optional<std::string> updatedAt;
    std::optional<std::string> itemDeletedAt;
    std::string identityKeyItemDeletedAt;

    static LockerItemRemovedShare read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

}  // namespace api
