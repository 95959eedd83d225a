/*
 * Declares the converter between the two id records and registers it under both types, so that a
 * lookup from either side finds it.
 */
#pragma once

#include "cxbridge/Pairs.h"
#include "cxinterface/CXVexoId.h"
#include "cxrecords/VexoId.h"

namespace bridge {

struct VexoId {
    using Interface = CXVexoId;
    using Core = cxcore::VexoId;

    static cxcore::VexoId toCore(const CXVexoId& record);
    static CXVexoId fromCore(const cxcore::VexoId& record);
};

template <>
struct RecordPair<CXVexoId> {
    using Converter = VexoId;
};
template <>
struct RecordPair<cxcore::VexoId> {
    using Converter = VexoId;
};

}  // namespace bridge
