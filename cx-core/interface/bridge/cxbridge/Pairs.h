#pragma once

namespace bridge {

// Which converter serves a record, in either of its two forms (Converter::Interface and
// Converter::Core), and which enumeration is the other form of an enumeration. Each record
// family's bridge header fills these in.
template <typename Record>
struct RecordPair;

template <typename Enum>
struct EnumPair;

}  // namespace bridge
