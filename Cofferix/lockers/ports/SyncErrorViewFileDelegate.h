#pragma once

#include <memory>

#include "core/CXCoreSyncResult.h"

namespace cofferix {

class Locker;

// Shows the folder of a locker's file in the browser, mounting and presenting the locker first
// when it is not the one shown. Main thread.
class SyncErrorViewFileDelegate {
public:
    virtual ~SyncErrorViewFileDelegate() = default;
    virtual void revealFileInLockerBrowser(const CXCoreSyncFileResult& file,
                                           const std::shared_ptr<Locker>& locker) = 0;
};

}  // namespace cofferix
