/*
 * Converts progress reports between interface and core form, by position.
 */
#include "cxbridge/ProgressReportBridge.h"

#include "cxbridge/Convert.h"

namespace bridge {

cxcore::ProgressReport ProgressReport::toCore(const CXProgressReport& record) {
    return cxcore::ProgressReport(convert(record.path), convert(record.nodeId),
                                  convert(record.fileSizeBytes), convert(record.progressPercent),
                                  convert(record.action));
}

// The listener proxy calls this for completion and report events. progressPercent isn't clamped or
// checked here, and it follows fileSizeBytes, so keep the two in order.
CXProgressReport ProgressReport::fromCore(const cxcore::ProgressReport& record) {
    return CXProgressReport(convert(record.path), convert(record.nodeId),
                            convert(record.fileSizeBytes), convert(record.progressPercent),
                            convert(record.action));
}

}  // namespace bridge
