#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "common/analytics/EventAction.h"
#include "common/analytics/EventCategory.h"

namespace cofferix {

// One usage event, built field by field by the feature that reports it.
struct TrackableEvent {
    EventCategory category;
    EventAction action;
    // Free text or the raw value of a label enumeration; may be empty.
    QString label;
    // A count or size; 0 when the action has none.
    int64_t value = 0;
    std::optional<int64_t> cm1;
    std::optional<QString> cd2;
    std::optional<QString> cd3;
};

}  // namespace cofferix
