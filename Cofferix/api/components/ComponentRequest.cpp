/*
 * Checks JSON by writing it out and parsing it back before testing its shape, so a value that
 * can't be sent fails while its request is being built.
 */
#include "api/components/ComponentRequest.h"

#include <algorithm>

#include "common/CommonError.h"

namespace cofferix {

namespace {

nlohmann::json roundTrip(const nlohmann::json& value) {
    // dump() throws on text that isn't valid UTF-8. Library exceptions become CommonError, the
    // type requestBody() catches.
    try {
        return nlohmann::json::parse(value.dump());
    } catch (const nlohmann::json::exception&) {
        throw CommonError::jsonParsingFailed();
    }
}

}  // namespace

nlohmann::json checkedObject(const nlohmann::json& value) {
    nlohmann::json parsed = roundTrip(value);
    if (!parsed.is_object()) {
        throw CommonError::jsonParsingFailed();
    }
    return parsed;
}

nlohmann::json checkedObjectArray(const nlohmann::json& value) {
    nlohmann::json parsed = roundTrip(value);
    // An empty array passes, since all_of holds for no elements; [1] and {} are refused.
    if (!parsed.is_array() ||
        !std::all_of(parsed.begin(), parsed.end(), [](const auto& e) { return e.is_object(); })) {
        throw CommonError::jsonParsingFailed();
    }
    return parsed;
}

}  // namespace cofferix
