/*
 * Supplies the log names for four record types, which recordName() reads in its last branch when a
 * type has no kRecordName.
 */
#pragma once

#include <string_view>

#include "api/ResponseDecoding.h"
#include "api/records/CofferixItems.h"
#include "api/records/ContainerAndShareInfoConfig.h"
#include "api/records/ContainersCount.h"
#include "api/records/StorageValue.h"

// The names of the wire records that carry none of their own.
namespace cofferix {

// RecordName has no general definition, so this header must be included wherever these records are
// decoded or encoded through the templates.
template <>
struct RecordName<api::ContainerAndShareInfoConfig> {
    static constexpr std::string_view value = "ContainerAndShareInfoConfig";
};
template <>
struct RecordName<api::ContainersCount> {
    static constexpr std::string_view value = "ContainersCount";
};
template <>
struct RecordName<api::StorageValue> {
    static constexpr std::string_view value = "StorageValue";
};
template <>
struct RecordName<api::CofferixItems> {
    static constexpr std::string_view value = "CofferixItems";
};

}  // namespace cofferix
