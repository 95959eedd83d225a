/*
 * Declares the converters for the two B2B records and registers them with RecordPair, through
 * which the generic convert finds them for single, optional and listed records.
 */
#pragma once

#include "cxbridge/Pairs.h"
#include "cxinterface/CXB2bData.h"
#include "cxrecords/B2bData.h"

namespace bridge {

struct B2bB64Data {
    using Interface = CXB2bB64Data;
    using Core = cxcore::B2bB64Data;

    static cxcore::B2bB64Data toCore(const CXB2bB64Data& record);
    static CXB2bB64Data fromCore(const cxcore::B2bB64Data& record);
};

struct B2bData {
    using Interface = CXB2bData;
    using Core = cxcore::B2bData;

    static cxcore::B2bData toCore(const CXB2bData& record);
    static CXB2bData fromCore(const cxcore::B2bData& record);
};

// Both sides need an entry, because convert looks up its argument's type. It then compares that
// type with Converter::Interface: a match calls toCore, otherwise fromCore.
template <>
struct RecordPair<CXB2bB64Data> {
    using Converter = B2bB64Data;
};
template <>
struct RecordPair<cxcore::B2bB64Data> {
    using Converter = B2bB64Data;
};
template <>
struct RecordPair<CXB2bData> {
    using Converter = B2bData;
};
template <>
struct RecordPair<cxcore::B2bData> {
    using Converter = B2bData;
};

}  // namespace bridge
