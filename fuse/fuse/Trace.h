#pragma once

#include <string>

#include "fuse/Protocol.h"

namespace fuse {

// Short texts of the protocol records, as the debug trace shows them.
std::string Print(const ForgetIn&);
std::string Print(const BatchForgetIn&);
std::string Print(const GetAttrIn&);
std::string Print(const SetAttrIn&);
std::string Print(const MknodIn&);
std::string Print(const MkdirIn&);
std::string Print(const Rename1In&);
std::string Print(const RenameIn&);
std::string Print(const LinkIn&);
std::string Print(const OpenIn&);
std::string Print(const CreateIn&);
std::string Print(const ReadIn&);
std::string Print(const WriteIn&);
std::string Print(const ReleaseIn&);
std::string Print(const FlushIn&);
std::string Print(const FsyncIn&);
std::string Print(const SetXAttrIn&);
std::string Print(const GetXAttrIn&);
std::string Print(const InitIn&);
std::string Print(const LkIn&);
std::string Print(const AccessIn&);
std::string Print(const InterruptIn&);
std::string Print(const IoctlIn&);
std::string Print(const NotifyRetrieveIn&);
std::string Print(const FallocateIn&);
std::string Print(const LseekIn&);
std::string Print(const CopyFileRangeIn&);
std::string Print(const EntryOut&);
std::string Print(const AttrOut&);
std::string Print(const OpenOut&);
std::string Print(const CreateOut&);
std::string Print(const WriteOut&);
std::string Print(const StatfsOut&);
std::string Print(const InitOut&);
std::string Print(const LkOut&);
std::string Print(const LseekOut&);
std::string Print(const NotifyInvalEntryOut&);
std::string Print(const NotifyInvalInodeOut&);
std::string Print(const NotifyStoreOut&);
std::string Print(const NotifyRetrieveOut&);
std::string Print(const NotifyInvalDeleteOut&);

}  // namespace fuse
