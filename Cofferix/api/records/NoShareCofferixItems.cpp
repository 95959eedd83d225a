#include "api/records/NoShareCofferixItems.h"

#include "api/records/JsonReader.h"

namespace api {

std::vector<NoShareLockerItem> NoShareCofferixItems::items() const {
    std::vector<NoShareLockerItem> decoded;
    for (const auto& element : failableItems) {
        if (element.base) {
            decoded.push_back(*element.base);
        }
    }
    return decoded;
}

NoShareCofferixItems NoShareCofferixItems::read(const JsonObjectReader& r) {
    return {r.required<std::vector<FailableDecodable<NoShareLockerItem>>>("items")};
}

}  // namespace api
