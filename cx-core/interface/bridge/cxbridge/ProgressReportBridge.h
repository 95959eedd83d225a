/*
 * Declares the progress report converter and registers it, together with the action type
 * enumeration, for lookup from either side.
 */
#pragma once

#include "cxbridge/Pairs.h"
#include "cxinterface/CXProgressReport.h"
#include "cxrecords/ProgressReport.h"

namespace bridge {

struct ProgressReport {
    using Interface = CXProgressReport;
    using Core = cxcore::ProgressReport;

    static cxcore::ProgressReport toCore(const CXProgressReport& record);
    static CXProgressReport fromCore(const cxcore::ProgressReport& record);
};

template <>
struct RecordPair<CXProgressReport> {
    using Converter = ProgressReport;
};
template <>
struct RecordPair<cxcore::ProgressReport> {
    using Converter = ProgressReport;
};
// The action enumeration is paired here so that converting the report's fields can find its
// counterpart in both directions.
template <>
struct EnumPair<CXActionType> {
    using Other = cxcore::ActionType;
};
template <>
struct EnumPair<cxcore::ActionType> {
    using Other = CXActionType;
};

}  // namespace bridge
