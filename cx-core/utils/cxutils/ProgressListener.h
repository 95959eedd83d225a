#pragma once

#include <cstdint>

#include "cxrecords/ProgressReport.h"

namespace cxcore {

// What the application implements to follow a sync's transfers. The core calls it on the thread
// that moves a file's content, so an implementation must accept calls from worker threads.
class ProgressListener {
public:
    virtual ~ProgressListener() = default;
    // A file's transfer is done (100 percent); called once per transfer.
    virtual void onComplete(ProgressReport report) = 0;
    virtual void onProgress(std::int32_t value) = 0;
    // A file's transfer advanced; at most about once a second per transfer.
    virtual void onReport(ProgressReport report) = 0;
};

}  // namespace cxcore
