#include "lockers/records/ConfigVersion.h"

namespace cofferix {

bool operator<(ConfigVersion lhs, ConfigVersion rhs) {
    return lhs != rhs && api::rawText(lhs) < api::rawText(rhs);
}

bool operator<=(ConfigVersion lhs, ConfigVersion rhs) {
    return !(rhs < lhs);
}

bool operator>(ConfigVersion lhs, ConfigVersion rhs) {
    return rhs < lhs;
}

bool operator>=(ConfigVersion lhs, ConfigVersion rhs) {
    return !(lhs < rhs);
}

}  // namespace cofferix
