#include "account/records/JsonObjectValue.h"

#include "api/records/JsonReader.h"

namespace cofferix {

JsonObjectValue JsonObjectValue::readElement(const nlohmann::json& element,
                                             const std::string& path) {
    if (!element.is_object()) {
        api::detail::failType(path, "object", element);
    }
    return {element};
}

}  // namespace cofferix
