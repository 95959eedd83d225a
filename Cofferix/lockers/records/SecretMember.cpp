/*
 * Looks a member up in the reader's JSON object and copies its text directly into secret storage,
 * throwing with the member's path when it cannot.
 */
#include "lockers/records/SecretMember.h"

#include <string>

#include "api/records/JsonReader.h"

namespace cofferix {

CXSecretBytes readSecretText(const api::JsonObjectReader& r, std::string_view key) {
    const auto& object = r.object();
    const auto found = object.find(key);
    const std::string path = api::detail::memberPath(r.path(), key);
    if (found == object.end()) {
        api::detail::fail(path, "missing");
    }
    if (!found->is_string()) {
        api::detail::failType(path, "text", *found);
    }
    // Bound by reference, so no ordinary string copy of the key is made on the way.
    return CXSecretBytes::fromText(found->get_ref<const std::string&>());
}

}  // namespace cofferix
