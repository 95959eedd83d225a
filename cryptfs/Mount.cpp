/*
 * Turns one mount request into a running encrypted file system and keeps the calling thread until
 * it is unmounted. mountEntry checks the request, fills an argContainer and passes it to doMount,
 * which stacks key material, content and name encryption, front end, path layer and FUSE server,
 * each holding on to the one below. Serve then blocks, while a signal handler's callback or the
 * idle monitor may unmount from elsewhere. Teardown runs in the opposite order to construction,
 * with the keys wiped after everything that uses them.
 */
#include "Mount.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "fuse/Heap.h"
#include "fuse/Server.h"
#include "fuse/StaleMounts.h"
#include "internal/contentenc/ContentEnc.h"
#include "internal/cryptocore/CryptoCore.h"
#include "internal/ctlsock/CtlSock.h"
#include "internal/fusefrontend/FS.h"
#include "internal/fusefrontend/File.h"
#include "internal/nametransform/DirIV.h"
#include "internal/nametransform/NameTransform.h"
#include "internal/openfiletable/OpenFileTable.h"
#include "internal/process/IdleMonitor.h"
#include "internal/process/ProcessSetup.h"
#include "internal/tlog/Log.h"
#include "nodefs/FileSystemConnector.h"
#include "pathfs/PathNodeFs.h"

namespace cryptfs {

namespace {

// Runs on every way out of a scope.
template <typename F>
class OnExit {
public:
    explicit OnExit(F f) : m_f(std::move(f)) {}
    ~OnExit() { m_f(); }
    // Copying is forbidden because each copy would run the function again when it was destroyed.
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;

private:
    F m_f;
};

// The control socket's view of the front end.
class PathTranslator : public ctlsock::Interface {
public:
    explicit PathTranslator(fusefrontend::FS& fs) : m_fs(fs) {}
    ctlsock::Translation EncryptPath(const std::string& plainPath) override
    {
        return convert(m_fs.EncryptPath(plainPath));
    }
    ctlsock::Translation DecryptPath(const std::string& cipherPath) override
    {
        return convert(m_fs.DecryptPath(cipherPath));
    }

private:
    static ctlsock::Translation convert(cryptfs::Result<std::string> r)
    {
        if (r.err.ok())
            return {std::move(r.value), std::nullopt};
        // An error without an errno is reported as -1, since 0 would read as success on the other
        // side. An errno of 2 is passed on as 2.
        const int errNo = r.err.Errno() != 0 ? r.err.Errno() : -1;
        return {{}, ctlsock::TranslateError{errNo, r.err.Message()}};
    }
    // Held by reference, so the front end has to outlive the translator and the control server
    // that calls it.
    fusefrontend::FS& m_fs;
};

std::string trimSpace(std::string s)
{
    const char* ws = " \t\r\n";
    // For " a\n" this drops one leading character, then cuts from index 1, leaving "a". In an
    // all-blank string the search gives npos, so everything is erased here; below, npos + 1 wraps
    // to 0 and erasing from 0 in an empty string is harmless.
    s.erase(0, s.find_first_not_of(ws));
    s.erase(s.find_last_not_of(ws) + 1);
    return s;
}

}  // namespace

// The root's IV is made once, at the first mount; every later mount finds it. Other failures
// are logged by the name layer and ignored.
void initDir(const std::string& cipherdir)
{
    int fd = ::open(cipherdir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    const std::string name(nametransform::DirIVFilename);
    // The name itself is tested, not what it may link to, so a symlink there counts as present
    // even if its target is gone.
    if (::faccessat(fd, name.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) != 0)
        (void)nametransform::WriteDirIVAt(fd);
    ::close(fd);
}

// Returns kMountOk only after the volume has been mounted, served and unmounted again; the other
// codes mean it never got as far as serving. The key is a view of the caller's buffer, so zeroing
// it here zeroes the caller's bytes.
int32_t doMount(argContainer& args, std::span<uint8_t> key, const std::string& fsBundlePath)
{
    // Before the mount point is looked at: a mount left there by a killed process of ours
    // would hang the look.
    fuse::HealStaleMount(args.mountpoint, mountName(args));
    if (int32_t rc = checkMountPoint(args); rc != kMountOk)
        return rc;

    syscallcompat::UniqueFd ctlsockFd;
    // Opened before anything is mounted, so a socket that can't be made leaves no mount to undo.
    if (!args.ctlsock.empty()) {
        std::string err;
        int fd = ctlsock::Listen(args.ctlsock, err);
        if (fd < 0) {
            tlog::fatalLog.Printf("ctlsock: {}", err);
            return kErrCtlSock;
        }
        ctlsockFd.reset(fd);
        args._ctlsockFd = fd;
    }
    tlog::debugLog.Printf("cli args: {}", args.String());

    // Front end.
    if (args._forceOwner)
        args.allow_other = true;
    fusefrontend::Args frontendArgs;
    frontendArgs.Cipherdir = args.cipherdir;
    frontendArgs.PlaintextNames = args.plaintextnames;
    frontendArgs.LongNames = args.longnames;
    frontendArgs.ConfigCustom = args._configCustom;
    frontendArgs.NoPrealloc = args.noprealloc;
    frontendArgs.SerializeReads = args.serialize_reads;
    frontendArgs.ForceDecode = args.forcedecode;
    frontendArgs.ForceOwner = args._forceOwner;
    frontendArgs.Exclude = args.exclude.values;
    frontendArgs.ExcludeWildcard = args.excludeWildcard.values;
    frontendArgs.ExcludeFrom = args.excludeFrom.values;
    // Must follow the _forceOwner step above, which can switch allow_other on. Both conditions are
    // needed: a process that isn't root gets false whatever the option says.
    frontendArgs.PreserveOwner = args.allow_other && ::getuid() == 0;
    // One value serves absent attributes here and the entry, attribute and negative caches below.
    // Shared storage gets 0, so changes made by others aren't hidden by a cached answer; otherwise
    // answers may be up to a second old.
    const auto timeout = args.sharedstorage ? std::chrono::nanoseconds(0) : std::chrono::seconds(1);
    frontendArgs.AbsentXattrTimeout = timeout;

    // aessiv wins when both flags are set. mountEntry turns openssl on by default, so the built-in
    // backend is reached only if that is changed later.
    const auto backend = args.aessiv    ? cryptocore::BackendAesSiv
                         : args.openssl ? cryptocore::BackendEvpGcm
                                        : cryptocore::BackendBuiltinGcm;
    auto [cryptoCore, keyErr] = cryptocore::CryptoCore::New(ByteView(key.data(), key.size()), backend,
                                                            128, args.hkdf, args.forcedecode);
    if (!cryptoCore) {
        Memzero(key);
        tlog::fatalLog.Printf("{}", keyErr);
        return kErrKey;
    }
    // From here on every way out wipes the keys, after the last request has finished (Serve
    // waits for the requests in flight before it returns).
    OnExit wipe([&cc = *cryptoCore] { cc.Wipe(); });
    // Declared after the wipe guard, as are the objects that follow, so they are destroyed before
    // the keys are wiped. The core is declared earlier and is still there when the guard runs.
    contentenc::ContentEnc contentEnc(*cryptoCore, contentenc::DefaultBS, args.forcedecode);
    nametransform::NameTransform nameTransform(*cryptoCore->EMECipher(), args.longnames, args.raw64);
    Memzero(key);
    fusefrontend::FS frontend(frontendArgs, contentEnc, nameTransform, fusefrontend::File::NewFile);

    PathTranslator translator(frontend);
    std::unique_ptr<ctlsock::Server> ctlServer;
    // Ownership of the descriptor passes from ctlsockFd to the server here, so it isn't closed
    // twice.
    if (ctlsockFd)
        ctlServer = std::make_unique<ctlsock::Server>(ctlsockFd.release(), translator);

    // FUSE server.
    pathfs::PathNodeFsOptions pathOpts;
    pathOpts.ClientInodes = !(args.sharedstorage || args.reverse || args.cloudLocker);
    pathfs::PathNodeFs pathFs(&frontend, &pathOpts);
    nodefs::Options nodeOpts;
    nodeOpts.EntryTimeout = timeout;
    nodeOpts.AttrTimeout = timeout;
    nodeOpts.NegativeTimeout = timeout;
    nodefs::FileSystemConnector connector(pathFs.Root(), &nodeOpts);
    fuse::MountOptions mountOpts = mountOptions(args);
    // Registered before the mount exists: a signal that comes while it is being made waits
    // for the outcome and takes the new mount away too, instead of leaving it behind.
    struct Made {
        std::mutex mu;
        std::condition_variable cv;
        bool done = false;
        fuse::Server* server = nullptr;
    };
    // Shared with the callback, so the mutex and condition stay valid for whichever side finishes
    // last.
    auto made = std::make_shared<Made>();
    const uint64_t live = process::LiveMounts::add(args.mountpoint, [made] {
        std::unique_lock lock(made->mu);
        made->cv.wait(lock, [&] { return made->done; });
        if (made->server == nullptr)
            return;
        if (std::error_code ec = made->server->Unmount())
            tlog::warnLog.Printf("unmount: srv.Unmount returned {}", ec.message());
    });
    std::string serverErr;
    std::unique_ptr<fuse::Server> server =
        fuse::Server::NewServer(&connector, args.mountpoint, &mountOpts, fsBundlePath, serverErr);
    {
        // done is set on failure too, with a null server; otherwise a callback already waiting
        // would never wake. Both fields change under the lock, so the waiter can't see one without
        // the other.
        std::lock_guard lock(made->mu);
        made->server = server.get();
        made->done = true;
    }
    made->cv.notify_all();
    if (!server) {
        process::LiveMounts::remove(live);
        tlog::fatalLog.Printf("fuse.NewServer failed: {}", trimSpace(serverErr));
        tlog::infoLog.Printf(
            "Maybe FUSE is not available: check that /dev/fuse exists, or run "
            "\"modprobe fuse\" as root");
        return kErrFuseNewServer;
    }
    server->SetDebug(args.fusedebug);
    // The process umask stays as it is: the front end corrects modes itself.

    tlog::debugLog.Printf("{}Filesystem mounted and ready.{}", tlog::ColorGreen, tlog::ColorReset);
    process::setOpenFileLimit();
    fuse::Server& srv = *server;
    fuse::TrimHeap();
    std::unique_ptr<process::IdleMonitor> idle;
    // An idle time of 0 or less means no monitor. The value is in nanoseconds, so 60000000000 is
    // one minute.
    if (args.idle > 0 && !args.reverse) {
        idle = std::make_unique<process::IdleMonitor>(
            std::chrono::nanoseconds(args.idle), frontend.AccessedSinceLastCheck,
            [] { return openfiletable::CountOpenFiles(); },
            [&srv] {
                if (std::error_code ec = srv.Unmount())
                    tlog::warnLog.Printf("unmount: srv.Unmount returned {}", ec.message());
            },
            args.mountpoint);
        idle->start();
    }

    // Blocks until the file system is unmounted, whoever asked for it.
    server->Serve();

    // The monitor goes first because its callback refers to the server. The control server is
    // stopped by hand while the front end it translates through still exists.
    idle.reset();
    process::LiveMounts::remove(live);
    ctlServer.reset();
    return kMountOk;
}

int32_t mountEntry(const std::string& cipherdir, const std::string& mountpoint,
                   const std::string& volIconLocation, const std::string& volumeName,
                   bool readOnly, std::span<uint8_t> key, int32_t configVersion,
                   const std::string& fsBundlePath, bool cloudLocker)
{
    if (configVersion != 1) {
        tlog::fatalLog.Printf("Invalid config version");
        return kErrConfigVersion;
    }
    argContainer args;
    // The server serves every request in a task of its own, so at least four run at once
    // without any limit to raise.
    const char* path = std::getenv("PATH");
    // An empty PATH is replaced like an unset one; the final 1 is needed because setenv would
    // otherwise keep the existing empty value.
    if (!path || !*path)
        ::setenv("PATH", "/usr/sbin:/usr/bin:/sbin:/bin", 1);

    args.cipherdir = cipherdir;
    // A value here is the error text; an empty result means the directory is usable.
    if (auto err = isDir(args.cipherdir)) {
        tlog::fatalLog.Printf("Invalid cipherdir: {}", *err);
        return kErrCipherDir;
    }
    args.mountpoint = mountpoint;
    args.config = args.cipherdir + "/_locker.config";
    args.raw64 = true;
    args.hkdf = true;
    args.openssl = true;
    args.longnames = true;
    args.ro = readOnly;
    args.volIconLocation = volIconLocation;
    args.volumeName = volumeName;
    args.cloudLocker = cloudLocker;
    args.uring = true;
    args.writeback = false;
    // Applied after the defaults above, so whatever it writes to args replaces them.
    if (const char* list = std::getenv(kVolumeOptionsVariable))
        applyVolumeOptions(args, list);
    // Comes before the mount, so the root's IV is in place, if it could be written, when the first
    // request arrives.
    initDir(args.cipherdir);
    return doMount(args, key, fsBundlePath);
}

}  // namespace cryptfs
