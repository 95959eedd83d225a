#pragma once

#include <string_view>

namespace cofferix {

// The key of a service in the dependency set: the plain name of the interface it is stored
// under, with no namespace. Declared next to each interface with COFFERIX_SERVICE_NAME, so a key
// is the same text for storing and for lookup and never holds "<" or ">".
template <class T>
struct ServiceName;

}  // namespace cofferix

// Use at global scope: COFFERIX_SERVICE_NAME(cofferix, MainWindowAccessProviderProtocol).
#define COFFERIX_SERVICE_NAME(Namespace, Name)           \
    template <>                                          \
    struct cofferix::ServiceName<Namespace::Name> {      \
        static constexpr std::string_view value = #Name; \
    }
