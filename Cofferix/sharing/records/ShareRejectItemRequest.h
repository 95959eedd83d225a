#pragma once

#include <optional>
#include <string>
#include <vector>

namespace api {

class JsonObjectReader;
class JsonObjectWriter;

// One declined item; "action_signature" is left out when absent.
struct ShareRejectItemRequestItem {
    std::string itemID;
    std::optional<std::string> actionSignature;

    static ShareRejectItemRequestItem read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

// The body by which a receiver declines shared items.
struct ShareRejectItemRequest {
    std::string identityKeyID;
    std::vector<ShareRejectItemRequestItem> items;

    static ShareRejectItemRequest read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

}  // namespace api
