#pragma once

#include <sys/types.h>

namespace fuse {

// A small child process that aborts this process's FUSE connections when this process dies,
// even by SIGKILL: a thread of ours waiting on our own mount would otherwise keep the process
// from ever ending. The first call in a process (a forked child counts as a new process)
// starts the guardian; both calls are thread-safe. The guardian holds no /dev/fuse descriptor,
// so a connection ends as usual when its mount goes.
void GuardConnection(unsigned connection);
void UnguardConnection(unsigned connection);

// The guardian of this process, or 0 when none runs here.
pid_t GuardianPid();

}  // namespace fuse
