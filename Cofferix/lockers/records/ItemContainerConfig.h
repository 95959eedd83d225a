#pragma once

#include <string>
#include <string_view>

namespace api {
class JsonObjectReader;
class JsonObjectWriter;
}  // namespace api

namespace cofferix {

// The configuration file of a current locker: its identifier only. Written with the identifier
// in lower case.
struct ItemContainerConfig {
    static constexpr std::string_view kRecordName = "ItemContainerConfig";

    std::string uuid;

    static ItemContainerConfig read(const api::JsonObjectReader& reader);
    void write(api::JsonObjectWriter& writer) const;
};

}  // namespace cofferix
