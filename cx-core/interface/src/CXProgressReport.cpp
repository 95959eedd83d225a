/*
 * Describes the progress of one transfer; an enum action prints as its number, a double in the
 * shortest form that reads back exactly.
 */
#include "cxinterface/CXProgressReport.h"

#include "Description.h"

std::string CXProgressReport::description() const {
    return cxinterface::Description("CXProgressReport", this)
        .field("path", path)
        .field("nodeId", nodeId)
        .field("fileSizeBytes", fileSizeBytes)
        .field("progressPercent", progressPercent)
        .field("action", action)
        .text();
}
