#include "storage/accountsettings/CloudKeys.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace cofferix {

CloudKeys CloudKeys::read(const api::JsonObjectReader& r) {
    return {r.required<std::string>("private_key"), r.required<std::string>("public_key")};
}

void CloudKeys::write(api::JsonObjectWriter& w) const {
    w.required("private_key", privateKey);
    w.required("public_key", publicKey);
}

}  // namespace cofferix
