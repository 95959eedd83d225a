#pragma once

#include <string>
#include <vector>

namespace api {

// What the share service reports to the share screen after the account service answered; the
// lists keep the answer's order. UTF-8 texts; no JSON form.
struct ShareItemResult {
    std::string owner;
    std::vector<std::string> users;
    std::vector<std::string> pending;
    std::vector<std::string> failed;

    friend bool operator==(const ShareItemResult&, const ShareItemResult&) = default;
};

}  // namespace api
