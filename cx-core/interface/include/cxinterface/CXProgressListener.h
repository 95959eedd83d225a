#pragma once

#include <cstdint>

#include "cxinterface/CXProgressReport.h"

// What the application implements to follow the file transfers of a sync run. The core calls it
// while the sync operation runs, on the thread that moves each file (the caller's or one of the
// core's workers), so an implementation must accept calls from any thread and move user-interface
// work to its own thread. An exception thrown here is caught and logged by the core; it never
// ends the sync.
class CXProgressListener {
public:
    virtual ~CXProgressListener() = default;

    // One file's transfer is done; progressPercent is 100. Once per transfer.
    virtual void onComplete(const CXProgressReport& report) = 0;
    // Part of the protocol; the core does not call it.
    virtual void onProgress(std::int32_t progress) = 0;
    // One file's transfer advanced; at most once a second per file.
    virtual void onReport(const CXProgressReport& report) = 0;
};
