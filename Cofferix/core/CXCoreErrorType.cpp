/*
 * Answers look-ups between core codes, enumeration cases and case names from one array that is
 * built, sorted and checked for duplicates at compile time. All the look-ups end in one binary
 * search, which works only because the array is sorted by code. Nothing here changes at run time,
 * so the functions need no lock.
 */
#include "core/CXCoreErrorType.h"

#include <algorithm>
#include <array>
#include <utility>

namespace cofferix {

namespace {

struct Row {
    std::int32_t code;
    CXCoreErrorType type;
    const char* name;
};

// The lambda runs at compile time and may therefore sort before the array becomes constant. The
// array's size is the listed count from the header: one row too many does not compile, and places
// left over would be filled with code 0 and a null name, so the count has to change together with
// the table.
constexpr auto kRows = [] {
    std::array<Row, kCXCoreErrorTypeListedCount> rows{{
#define CX_CORE_ERROR_TYPE_ROW(name, code) {code, CXCoreErrorType::name, #name},
        CX_CORE_ERROR_TYPES(CX_CORE_ERROR_TYPE_ROW)
#undef CX_CORE_ERROR_TYPE_ROW
    }};
    // The table is grouped by topic, not ordered by number: the JSON codes from 1001000 stand
    // before the thumbnail codes from 200100. Without the sort the binary search would miss rows.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.code < b.code; });
    return rows;
}();

// Needed because C++ lets two enumerators share a value. Comparing neighbours is enough, as equal
// codes lie side by side after the sort.
static_assert(std::adjacent_find(kRows.begin(), kRows.end(),
                                 [](const Row& a, const Row& b) { return a.code == b.code; }) ==
                  kRows.end(),
              "each code once");

// Returns null when the code is not listed. The pointer otherwise refers to static data and stays
// valid for the whole run.
const Row* findRow(std::int32_t code) {
    const auto it = std::lower_bound(kRows.begin(), kRows.end(), code,
                                     [](const Row& row, std::int32_t c) { return row.code < c; });
    // lower_bound yields the first row whose code is not smaller, which need not be a match:
    // 504402 lands on 504403 and is rejected by the comparison. A code above the last row yields
    // end(), which must be ruled out before the row is read.
    return it != kRows.end() && it->code == code ? &*it : nullptr;
}

}  // namespace

std::optional<CXCoreErrorType> coreErrorTypeFromCode(std::int32_t code) {
    // Handled apart because -1 has no row. Without this test a stored `unknown` would count as an
    // invalid code.
    if (code == coreErrorCode(CXCoreErrorType::unknown)) {
        return CXCoreErrorType::unknown;
    }
    if (const Row* row = findRow(code)) {
        return row->type;
    }
    return std::nullopt;
}

CXCoreErrorType coreErrorTypeOrUnknown(std::int32_t code) {
    return coreErrorTypeFromCode(code).value_or(CXCoreErrorType::unknown);
}

const char* coreErrorTypeName(CXCoreErrorType type) {
    if (const Row* row = findRow(coreErrorCode(type))) {
        return row->name;
    }
    // Reached for `unknown`, whose -1 finds no row.
    return "unknown";
}

}  // namespace cofferix
