/*
 * Checks a mount point and turns the mount arguments into the option set handed to the FUSE
 * server. The directory checks return an error text or nothing, and checkMountPoint logs that text
 * and reduces it to a result code. applyVolumeOptions edits the arguments in place, so it has to
 * run before mountOptions, which reads the io_uring and writeback flags it may have changed.
 * Nothing is kept between calls: each function works from its parameters and the file system's
 * current state.
 */
#include "Mount.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include "internal/tlog/Log.h"

namespace cryptfs {

std::string multipleStrings::String() const
{
    // The values "a" and "b" give "[a b]"; an empty list gives "[]".
    return "[" + fmt::format("{}", fmt::join(values, " ")) + "]";
}

std::string argContainer::String() const
{
    // Placeholders are filled by position, so a new field must be added at the same place in the
    // format text and in the argument list. Doubled braces print as single ones. The dev, suid,
    // exec and rw flags and the members with a leading underscore are not rendered.
    return fmt::format(
        "main.argContainer{{fusedebug:{}, openssl:{}, plaintextnames:{}, nosyslog:{}, "
        "longnames:{}, allow_other:{}, reverse:{}, aessiv:{}, nonempty:{}, raw64:{}, "
        "noprealloc:{}, hkdf:{}, serialize_reads:{}, forcedecode:{}, sharedstorage:{}, "
        "cloudLocker:{}, ro:{}, uring:{}, writeback:{}, mountpoint:{}, volIconLocation:{}, "
        "volumeName:{}, cipherdir:{}, ko:{}, ctlsock:{}, fsname:{}, exclude:{}, excludeWildcard:{}, excludeFrom:{}, "
        "config:{}, notifypid:{}, idle:{}}}",
        fusedebug, openssl, plaintextnames, nosyslog, longnames, allow_other, reverse, aessiv,
        nonempty, raw64, noprealloc, hkdf, serialize_reads, forcedecode, sharedstorage,
        cloudLocker, ro, uring, writeback, tlog::Quote(mountpoint), tlog::Quote(volIconLocation),
        tlog::Quote(volumeName), tlog::Quote(cipherdir), tlog::Quote(ko), tlog::Quote(ctlsock),
        tlog::Quote(fsname), exclude.String(), excludeWildcard.String(), excludeFrom.String(),
        tlog::Quote(config), notifypid, idle);
}

std::optional<std::string> isDir(const std::string& path)
{
    struct stat st{};
    // stat follows symbolic links, so a link to a directory passes as a directory.
    if (::stat(path.c_str(), &st) != 0)
        return fmt::format("stat {}: {}", path, std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        return fmt::format("{} is not a directory", path);
    return std::nullopt;
}

std::optional<std::string> isDirEmpty(const std::string& path)
{
    // A missing path or a plain file is reported with isDir's text before anything is opened.
    if (auto err = isDir(path))
        return err;
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return fmt::format("open {}: {}", path, std::strerror(errno));
    bool empty = true;
    // readdir returns null both at the end of the directory and on failure; only errno tells them
    // apart, so it has to be zero before the loop.
    errno = 0;
    while (dirent* e = ::readdir(dir)) {
        // Every directory lists itself and its parent, so these two names do not count as content.
        // The first other name settles the answer and ends the loop.
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    // Saved before closedir, which may change errno.
    const int readErr = errno;
    ::closedir(dir);
    // A read error matters only while no entry was seen; one entry already proves the directory is
    // not empty.
    if (empty && readErr != 0)
        return fmt::format("readdirent {}: {}", path, std::strerror(readErr));
    if (!empty)
        return fmt::format("directory {} not empty", path);
    return std::nullopt;
}

int32_t checkMountPoint(const argContainer& args)
{
    const std::string& mnt = args.mountpoint;
    const std::string& cipher = args.cipherdir;
    // The added slash limits the prefix test to whole path components: with mount point /a/b, the
    // cipher directory /a/b/c is refused but /a/bc is not. Mounting over a parent would hide the
    // cipher files the server itself has to read.
    if (cipher == mnt || cipher.starts_with(mnt + "/")) {
        tlog::fatalLog.Printf("Mountpoint {} would shadow cipherdir {}, this is not supported",
                              tlog::Quote(mnt), tlog::Quote(cipher));
        return kErrMountPoint;
    }
    // The opposite nesting: the mount point would itself be an entry among the cipher files.
    if (mnt.starts_with(cipher + "/")) {
        tlog::fatalLog.Printf("Mountpoint {} is contained in cipherdir {}, this is not supported",
                              tlog::Quote(mnt), tlog::Quote(cipher));
        return kErrMountPoint;
    }
    // With nonempty set the content is not looked at, but the directory must exist; the allowance
    // for a missing mount point below does not apply here.
    if (args.nonempty) {
        if (auto err = isDir(mnt)) {
            tlog::fatalLog.Printf("Invalid mountpoint: {}", *err);
            return kErrMountPoint;
        }
        return kMountOk;
    }
    struct stat st{};
    // Only ENOENT is let through. Any other stat failure, such as a denied permission, falls to
    // isDirEmpty, which meets it again and supplies the text for the log.
    if (::stat(mnt.c_str(), &st) != 0 && errno == ENOENT) {
        tlog::debugLog.Printf(
            "Mountpoint {} does not exist, but should be created by the mount helper",
            tlog::Quote(mnt));
        return kMountOk;
    }
    if (auto err = isDirEmpty(mnt)) {
        tlog::fatalLog.Printf("Invalid mountpoint: {}", *err);
        return kErrMountPoint;
    }
    return kMountOk;
}

// Words are applied from left to right, so the last one wins: "uring,nouring" leaves uring off.
// Flags that no word names keep their value.
void applyVolumeOptions(argContainer& args, const std::string& list)
{
    std::size_t pos = 0;
    // After the last word pos becomes size + 1, which ends the loop. For "uring,nowriteback" (17
    // characters) pos goes 0, 6, 18. An empty list makes one pass with an empty word, which is
    // skipped.
    while (pos <= list.size()) {
        std::size_t comma = list.find(',', pos);
        if (comma == std::string::npos)
            comma = list.size();
        const std::string word = list.substr(pos, comma - pos);
        pos = comma + 1;
        if (word.empty())
            continue;
        // The prefix is cut before the name is compared, so an unknown "nofoo" is looked up as
        // "foo" but logged as written.
        const bool off = word.starts_with("no");
        const std::string name = off ? word.substr(2) : word;
        if (name == "uring")
            args.uring = !off;
        else if (name == "writeback")
            args.writeback = !off;
        else
            tlog::warnLog.Printf("{}: unknown word {} ignored", kVolumeOptionsVariable,
                                 tlog::Quote(word));
    }
}

std::string mountName(const argContainer& args) {
    return args.reverse ? "lockerfs-reverse" : "lockerfs";
}

fuse::MountOptions mountOptions(const argContainer& args)
{
    fuse::MountOptions opts;
    constexpr int maxKernelWrite = 1 << 20;
    // 1 << 20 is 1048576 bytes (1 MiB); the same limit is given for writes here and for reads as a
    // max_read option.
    opts.MaxWrite = maxKernelWrite;
    opts.Options.push_back(fmt::format("max_read={}", maxKernelWrite));
    // The server writes the cipher files with its own rights, which keep set-ID bits: the
    // connector clears them where the kernel says so, saving a security.capability query
    // before every write.
    opts.HandleKillPriv = true;
    opts.IoUring = args.uring;
    // Other writers of the cipher folder would not be seen past the kernel's cached size.
    opts.WritebackCache = args.writeback && !args.sharedstorage && !args.ro && !args.reverse;
    if (args.allow_other) {
        tlog::infoLog.Printf("{}The option \"-allow_other\" is set. Make sure the file "
                             "permissions protect your data from unwanted access.{}",
                             tlog::ColorYellow, tlog::ColorReset);
        opts.AllowOther = true;
        // Makes the kernel check owner and mode bits itself, which matters once users other than
        // the mounting one can reach the files.
        opts.Options.push_back("default_permissions");
    }
    // Only warns; no mount option is added for it here.
    if (args.forcedecode) {
        tlog::infoLog.Printf("{}THE OPTION \"-forcedecode\" IS ACTIVE. LOCKERFS WILL RETURN "
                             "CORRUPT DATA!{}",
                             tlog::ColorYellow, tlog::ColorReset);
    }
    if (args.nonempty)
        opts.Options.push_back("nonempty");
    std::string fsname = args.fsname.empty() ? args.cipherdir : args.fsname;
    std::string shown = fsname;
    // Commas separate mount options, so one inside the name would split it: "a,b" is passed as
    // "fsname=a_b".
    std::replace(shown.begin(), shown.end(), ',', '_');
    if (shown != fsname) {
        tlog::warnLog.Printf("Warning: {} will be displayed as {} in \"df -T\"", tlog::Quote(fsname),
                             tlog::Quote(shown));
    }
    opts.Options.push_back("fsname=" + shown);
    opts.Name = mountName(args);
    // Linux knows no volume name or icon option; the mount would be refused with them.
    if (args.ro || args.reverse)
        opts.Options.push_back("ro");
    else if (args.rw)
        opts.Options.push_back("rw");
    // In this pair and the two below, the restricting flag wins when both are set, and nothing is
    // added when neither is.
    if (args.nosuid)
        opts.Options.push_back("nosuid");
    else if (args.suid)
        opts.Options.push_back("suid");
    if (args.nodev)
        opts.Options.push_back("nodev");
    else if (args.dev)
        opts.Options.push_back("dev");
    if (args.noexec)
        opts.Options.push_back("noexec");
    else if (args.exec)
        opts.Options.push_back("exec");
    // An empty text is skipped because splitting it would still yield one empty option. The parts
    // go in last, after the options derived above.
    if (!args.ko.empty()) {
        std::vector<std::string> parts;
        std::size_t pos = 0;
        for (;;) {
            std::size_t comma = args.ko.find(',', pos);
            // Without a further comma the count is npos - pos, which substr cuts to the end of the
            // text: "a,b" gives "a", then "b".
            parts.push_back(args.ko.substr(pos, comma - pos));
            if (comma == std::string::npos)
                break;
            pos = comma + 1;
        }
        tlog::debugLog.Printf("Adding -ko mount options: [{}]", fmt::join(parts, " "));
        opts.Options.insert(opts.Options.end(), parts.begin(), parts.end());
    }
    return opts;
}

}  // namespace cryptfs
