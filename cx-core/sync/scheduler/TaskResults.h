#pragma once

#include <vector>

#include "context/TaskVariant.h"
#include "cxrecords/ErrorInfo.h"

namespace cxcore::sync {

struct TaskError {
    TaskVariant task;
    ErrorInfo error;
};

// What one scheduler run did.
struct TaskResults {
    // In the order performed.
    std::vector<TaskVariant> completed;
    std::vector<TaskError> errors;
    // Cleared when a persistence step asks for another sync.
    bool syncCompleted = false;
};

}  // namespace cxcore::sync
