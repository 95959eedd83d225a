/*
 * Describes a locker file by its locker id and node id.
 */
#include "cxinterface/CXVexoId.h"

#include "Description.h"

std::string CXVexoId::description() const {
    return cxinterface::Description("CXVexoId", this)
        .field("lockerId", lockerId)
        .field("nodeId", nodeId)
        .text();
}
