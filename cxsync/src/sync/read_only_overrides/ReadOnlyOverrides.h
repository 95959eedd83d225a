#pragma once

#include <memory>

#include "cxfs/Path.h"

namespace cxsync {

namespace journal {
class Journal;
}

// Puts one path of a locker the user may only read back into the state its journal records: an
// item without record is deleted with everything below it, an item that differs from its record
// is replaced by the recorded one, a missing item is recreated. Recreated files are offloaded
// placeholders (pinned when an item was there, so the sync fetches the content again); recreated
// folders get their recorded subtree, each folder before its content, and their recorded time.
// An item that matches its record is left alone, with whatever lies below it. A link or
// unsupported item at the path is removed first.
//
// True when the path was handled; false (and a warning) when neither an item nor a record exists.
// File-system and journal errors pass through; what was done before them stays done. Runs on the
// caller's thread.
bool overrideFileInReadOnly(const cxfs::AbsolutePath& lockerRoot,
                            const cxfs::RelativePath& relativePath,
                            const std::shared_ptr<journal::Journal>& journal);

}  // namespace cxsync
