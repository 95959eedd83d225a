#pragma once

#include <optional>
#include <string>
#include <vector>

namespace api {

class JsonObjectReader;
class JsonObjectWriter;

// One accepted item; `always` is always written.
struct ShareAcceptItemRequestItem {
    std::string itemID;
    bool always = false;
    std::optional<std::string> actionSignature;

    static ShareAcceptItemRequestItem read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

// The body by which a receiver accepts shared items.
struct ShareAcceptItemRequest {
    std::string identityKeyID;
    std::vector<ShareAcceptItemRequestItem> items;

    static ShareAcceptItemRequest read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

}  // namespace api
