#include "lockers/records/ItemContainerConfig.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace cofferix {

std::string lowerCased(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

ItemContainerConfig ItemContainerConfig::read(const api::JsonObjectReader& r) {
    return {r.required<std::string>("GUID")};
}

void ItemContainerConfig::write(api::JsonObjectWriter& w) const {
    w.required("GUID", lowerCased(uuid));
}

}  // namespace cofferix
