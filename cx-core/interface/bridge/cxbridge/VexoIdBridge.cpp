/*
 * Converts the id pair field by field through the convert overloads, once in each direction.
 */
#include "cxbridge/VexoIdBridge.h"

#include "cxbridge/Convert.h"

namespace bridge {

// Arguments go by position, locker id first and node id second; both directions must keep that
// order.
cxcore::VexoId VexoId::toCore(const CXVexoId& record) {
    return cxcore::VexoId(convert(record.lockerId), convert(record.nodeId));
}

CXVexoId VexoId::fromCore(const cxcore::VexoId& record) {
    return CXVexoId(convert(record.lockerId), convert(record.nodeId));
}

}  // namespace bridge
