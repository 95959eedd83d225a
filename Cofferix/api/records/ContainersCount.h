#pragma once

#include <cstdint>

namespace api {

class JsonObjectReader;
class JsonObjectWriter;

// The account service's count of a user's cloud lockers.
struct ContainersCount {
    std::int64_t count = 0;

    static ContainersCount read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

}  // namespace api
