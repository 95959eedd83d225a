/*
 * Hands out the interface object for the core facade, reusing the one in the shared cache while it
 * lives. Exceptions thrown while fetching the facade or building its wrapper are translated before
 * they reach the caller.
 */
#include "cxbridge/CxcoreInterfaceBridge.h"

#include <utility>

#include "cxbridge/ExceptionTranslation.h"
#include "cxfacade/CxcoreInterface.h"

namespace bridge {

std::shared_ptr<CXCxcoreInterface> CxcoreInterface::wrap(
    std::shared_ptr<cxcore::CxcoreInterface> core) {
    if (!core) {
        return nullptr;
    }
    const auto& objects = cache();
    const void* identity = core.get();
    return objects->obtain<CXCxcoreInterface>(identity, [&] {
        // The constructor is private; make_shared cannot reach it.
        return std::shared_ptr<CXCxcoreInterface>(new CXCxcoreInterface(std::move(core), objects));
    });
}

const std::shared_ptr<ObjectCache>& CxcoreInterface::cache() {
    // Wrappers hold this shared pointer too, so the cache still exists for a wrapper destroyed
    // after the program's static objects.
    static const auto objects = std::make_shared<ObjectCache>();
    return objects;
}

}  // namespace bridge

std::shared_ptr<CXCxcoreInterface> CXCxcoreInterface::get() {
    return bridge::translateExceptions(
        [] { return bridge::CxcoreInterface::wrap(cxcore::CxcoreInterface::get()); });
}

CXCxcoreInterface::CXCxcoreInterface(std::shared_ptr<cxcore::CxcoreInterface> core,
                                     std::shared_ptr<bridge::ObjectCache> cache)
    : m_core(std::move(core)), m_cache(std::move(cache)) {}

CXCxcoreInterface::~CXCxcoreInterface() {
    // Must run while m_core is still held: the core's address is the cache key, and once the core
    // is freed another object could take that address.
    m_cache->forget<CXCxcoreInterface>(m_core.get());
}
