/*
 * Declares the error record converter and registers it under both record types, so that template
 * code holding either type can find it through RecordPair.
 */
#pragma once

#include "cxbridge/Pairs.h"
#include "cxinterface/CXErrorInfo.h"
#include "cxrecords/ErrorInfo.h"

namespace bridge {

struct ErrorInfo {
    using Interface = CXErrorInfo;
    using Core = cxcore::ErrorInfo;

    static cxcore::ErrorInfo toCore(const CXErrorInfo& record);
    static CXErrorInfo fromCore(const cxcore::ErrorInfo& record);
};

template <>
struct RecordPair<CXErrorInfo> {
    using Converter = ErrorInfo;
};
template <>
struct RecordPair<cxcore::ErrorInfo> {
    using Converter = ErrorInfo;
};

}  // namespace bridge
