/*
 * Carries a locker's identifier under "GUID": reading keeps the letter case found, writing lowers
 * it, so a rewritten file may differ in case.
 */
#include "lockers/records/ItemContainerConfig.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"
#include "common/LowerCased.h"

namespace cofferix {

ItemContainerConfig ItemContainerConfig::read(const api::JsonObjectReader& r) {
    return {r.required<std::string>("GUID")};
}

void ItemContainerConfig::write(api::JsonObjectWriter& w) const {
    w.required("GUID", lowerCased(uuid));
}

}  // namespace cofferix
