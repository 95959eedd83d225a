#pragma once

#include <optional>
#include <string>
#include <vector>

#include "api/records/RecordForm.h"

namespace api {

class JsonObjectReader;
class JsonObjectWriter;

// An invitation of an address without an account, an element of an item's "pending_shares".
// Both forms read alike: the role strings are free text in either.
template <typename Form>
struct BasicPendingShare {
    std::string identityKeyID;
    std::string email;
    std::string signature;
    std::string dekInfo;
    std::string version;
    std::vector<std::string> acls;
    std::optional<std::string> deletedAt;

    static BasicPendingShare read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

using PendingShare = BasicPendingShare<StrictForm>;
using NoSharePendingShare = BasicPendingShare<LenientForm>;

}  // namespace api
