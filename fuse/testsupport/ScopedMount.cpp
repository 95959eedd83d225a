/*
 * Stacks a path file system, node tree, connector and server, then runs the serve loop on its own
 * thread. Each layer gets a raw pointer into the one before, so the earlier ones must live longer.
 * Teardown stops the server and detaches the mount before joining.
 */
#include "testsupport/ScopedMount.h"

#include <sys/mount.h>

#include <chrono>

#include "fuse/Mount.h"

namespace fusetest {

ScopedMount::ScopedMount(pathfs::FileSystem* fs, const std::string& mountPoint)
    : ScopedMount(fs, mountPoint, [] {
          Settings s;
          s.node.EntryTimeout = std::chrono::seconds(1);
          s.node.AttrTimeout = std::chrono::seconds(1);
          s.mount.MaxWrite = fuse::kMaxKernelWrite;
          s.mount.Options = {"max_read=" + std::to_string(fuse::kMaxKernelWrite)};
          s.mount.FsName = "fusetest";
          s.mount.Name = "fusetest";
          s.mount.IoUring = true;  // where the kernel offers it
          return s;
      }()) {}

ScopedMount::ScopedMount(pathfs::FileSystem* fs, const std::string& mountPoint,
                         const Settings& settings)
    : m_mountPoint(mountPoint) {
    m_pathFs = pathfs::MakePathNodeFs(fs, &settings.path);
    m_connector = std::make_unique<nodefs::FileSystemConnector>(m_pathFs->Root(), &settings.node);
    m_server = fuse::Server::NewServer(m_connector.get(), mountPoint, &settings.mount, "", m_error);
    // No thread has started here, so the destructor has nothing to stop or join.
    if (!m_server) {
        return;
    }
    m_server->SetLatencyMap(settings.latencies);
    // The thread shares ownership of the flag but borrows the server.
    m_serveThread = std::thread([s = m_server.get(), ended = m_serveEnded] {
        s->Serve();
        ended->store(true);
    });
}

bool ScopedMount::waitServeEnded(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The flag is tested before the deadline, so a zero timeout still reports a finished loop.
    while (!m_serveEnded->load()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

ScopedMount::~ScopedMount() {
    if (m_server) {
        m_server->Stop();
        (void)fuse::DetachMount(m_mountPoint);
    }
    if (m_serveThread.joinable()) {
        m_serveThread.join();
    }
    // Freed only after the join, because Serve runs on this object.
    m_server.reset();
}

}  // namespace fusetest
