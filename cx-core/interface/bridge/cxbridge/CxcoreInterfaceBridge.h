#pragma once

#include <memory>

#include "cxbridge/ObjectCache.h"
#include "cxinterface/CXCxcoreInterface.h"

namespace cxcore {
class CxcoreInterface;
}

namespace bridge {

// How the interface object comes to be: over the process's facade (`get`), or over any facade
// the caller gives (tests run the interface over a fake one).
struct CxcoreInterface {
    // The interface object over `core`: the living one while somebody holds it, else a new one.
    // Null for a null core.
    static std::shared_ptr<CXCxcoreInterface> wrap(std::shared_ptr<cxcore::CxcoreInterface> core);

    // The cache of interface objects.
    static const std::shared_ptr<ObjectCache>& cache();
};

}  // namespace bridge
