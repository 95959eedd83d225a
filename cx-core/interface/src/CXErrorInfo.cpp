/*
 * Describes an error record by its code followed by its message.
 */
#include "cxinterface/CXErrorInfo.h"

#include "Description.h"

std::string CXErrorInfo::description() const {
    return cxinterface::Description("CXErrorInfo", this)
        .field("code", code)
        .field("message", message)
        .text();
}
