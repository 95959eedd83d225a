#pragma once

#include "fuse/Request.h"

namespace fuse {

class Server;

// Opcode handlers: each turns a parsed request into a call of the raw file system and fills
// the request's status, output record and trailing data.
void doLookup(Server&, Request&);
void doForget(Server&, Request&);
void doBatchForget(Server&, Request&);
void doGetAttr(Server&, Request&);
void doSetattr(Server&, Request&);
void doReadlink(Server&, Request&);
void doSymlink(Server&, Request&);
void doMknod(Server&, Request&);
void doMkdir(Server&, Request&);
void doUnlink(Server&, Request&);
void doRmdir(Server&, Request&);
void doRename(Server&, Request&);
void doRename2(Server&, Request&);
void doLink(Server&, Request&);
void doOpen(Server&, Request&);
void doOpenDir(Server&, Request&);
void doCreate(Server&, Request&);
void doRead(Server&, Request&);
void doWrite(Server&, Request&);
void doCopyFileRange(Server&, Request&);
void doStatFs(Server&, Request&);
void doRelease(Server&, Request&);
void doReleaseDir(Server&, Request&);
void doFlush(Server&, Request&);
void doFsync(Server&, Request&);
void doFsyncDir(Server&, Request&);
void doSetXAttr(Server&, Request&);
void doGetXAttr(Server&, Request&);
void doRemoveXAttr(Server&, Request&);
void doAccess(Server&, Request&);
void doGetLk(Server&, Request&);
void doSetLk(Server&, Request&);
void doSetLkw(Server&, Request&);
void doInit(Server&, Request&);
void doReadDir(Server&, Request&);
void doReadDirPlus(Server&, Request&);
void doInterrupt(Server&, Request&);
void doDestroy(Server&, Request&);
void doIoctl(Server&, Request&);
void doFallocate(Server&, Request&);
void doLseek(Server&, Request&);
void doNotifyReply(Server&, Request&);
// ENOSYS without a log line: for requests the kernel sends and handles the refusal of itself.
void doNotImplemented(Server&, Request&);

}  // namespace fuse
