#pragma once

#include <memory>
#include <string>
#include <thread>

#include "fuse/Server.h"
#include "nodefs/FileSystemConnector.h"
#include "pathfs/FileSystem.h"
#include "pathfs/PathNodeFs.h"

namespace fusetest {

// A path file system mounted and served on a thread of its own; the destructor force-detaches
// the mount and joins the serving thread, so a failing test leaves no mount behind.
class ScopedMount {
public:
    struct Settings {
        fuse::MountOptions mount;
        nodefs::Options node;
        pathfs::PathNodeFsOptions path;
        fuse::LatencyMap* latencies = nullptr;  // set before the first request is served
    };

    // Mounts `fs` at `mountPoint`; on failure `error()` says why and mounted() is false.
    ScopedMount(pathfs::FileSystem* fs, const std::string& mountPoint, const Settings& settings);
    ScopedMount(pathfs::FileSystem* fs, const std::string& mountPoint);
    ~ScopedMount();
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;

    [[nodiscard]] bool mounted() const { return m_server != nullptr; }
    [[nodiscard]] const std::string& error() const { return m_error; }
    [[nodiscard]] fuse::Server* server() const { return m_server.get(); }
    [[nodiscard]] const std::string& mountPoint() const { return m_mountPoint; }
    // Waits (bounded) for Serve to return; true when it did.
    bool waitServeEnded(std::chrono::milliseconds timeout);

private:
    std::string m_mountPoint;
    std::string m_error;
    std::unique_ptr<pathfs::PathNodeFs> m_pathFs;
    std::unique_ptr<nodefs::FileSystemConnector> m_connector;
    std::unique_ptr<fuse::Server> m_server;
    std::thread m_serveThread;
    std::shared_ptr<std::atomic<bool>> m_serveEnded = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace fusetest
