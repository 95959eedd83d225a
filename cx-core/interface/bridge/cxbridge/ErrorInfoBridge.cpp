/*
 * Converts error records between interface and core form, passing code and message by position in
 * both directions.
 */
#include "cxbridge/ErrorInfoBridge.h"

#include "cxbridge/Convert.h"

namespace bridge {

cxcore::ErrorInfo ErrorInfo::toCore(const CXErrorInfo& record) {
    return cxcore::ErrorInfo(convert(record.code), convert(record.message));
}

CXErrorInfo ErrorInfo::fromCore(const cxcore::ErrorInfo& record) {
    return CXErrorInfo(convert(record.code), convert(record.message));
}

}  // namespace bridge
