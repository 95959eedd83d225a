#pragma once

#include <string>

#include "cxfs/FileInfo.h"
#include "cxfs/VexoAttr.h"
#include "cxrecords/SyncRecords.h"

// The core's file-system types as interface records and back. Pure functions; none fails.
namespace cxcore::utils {

// "pinned", "unpinned", and "unspecified" for 0 and any other value.
std::string toString(VexoPinState state);

FileType convertFileType(cxfs::FileType type);
VexoPinState convertPinState(cxfs::PinState state);
cxfs::PinState convertVexoPinState(VexoPinState state);

// Field by field; the time in whole seconds, the cloud identity as two lower-case UUID texts
// when the file has one, and never an error.
LockerFileInfo convertFileInfo(const cxfs::FileInfo& info);

}  // namespace cxcore::utils
