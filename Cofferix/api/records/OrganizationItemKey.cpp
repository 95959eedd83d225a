#include "api/records/OrganizationItemKey.h"

#include "api/records/ItemKeyMembers.h"
#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace api {

template <typename Form>
BasicOrganizationItemKey<Form> BasicOrganizationItemKey<Form>::read(const JsonObjectReader& r) {
    BasicOrganizationItemKey key;
    for (const auto& [name, member] : detail::grantMembers<BasicOrganizationItemKey>()) {
        key.*member = r.required<std::string>(name);
    }
    for (const auto& [name, member] :
         detail::secretGrantMembers<BasicOrganizationItemKey, std::string>()) {
        key.*member = r.required<std::string>(name);
    }
    return key;
}

template <typename Form>
void BasicOrganizationItemKey<Form>::write(JsonObjectWriter& w) const {
    for (const auto& [name, member] : detail::grantMembers<BasicOrganizationItemKey>()) {
        w.required(name, this->*member);
    }
    for (const auto& [name, member] :
         detail::secretGrantMembers<BasicOrganizationItemKey, std::string>()) {
        w.required(name, this->*member);
    }
}

template struct BasicOrganizationItemKey<StrictForm>;
template struct BasicOrganizationItemKey<LenientForm>;

}  // namespace api
