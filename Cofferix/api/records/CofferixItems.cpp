/*
 * Sorts the elements of an items response into items, removed shares and the ids of elements that
 * could not be decoded.
 */
#include "api/records/CofferixItems.h"

#include "api/records/ItemDataModel.h"
#include "api/records/JsonReader.h"

namespace api {

CofferixItems CofferixItems::read(const JsonObjectReader& r) {
    const auto elements = r.required<std::vector<ItemDataModel>>("items");
    // The raw array is kept beside the decoded list because a failed element has lost its id
    // there. Both have the same length and order, so one index serves both.
    const auto& array = r.object().at("items");
    CofferixItems response;
    for (std::size_t index = 0; index < elements.size(); ++index) {
        const auto& value = elements[index].value;
        if (!value) {
            // A missing or non-text id is skipped without an error.
            const auto id = array[index].find("item_id");
            if (id != array[index].end() && id->is_string()) {
                response.undecodedItemIds.push_back(id->get<std::string>());
            }
        } else if (const auto* item = std::get_if<LockerItem>(&*value)) {
            response.items.push_back(*item);
        } else {
            response.itemsRemovedShare.push_back(std::get<LockerItemRemovedShare>(*value));
        }
    }
    return response;
}

}  // namespace api
