/*
 * Sends finished log lines to one process-wide destination and turns protocol values into readable
 * text for them. A single mutex guards the destination, both while a line is written and while the
 * sink is swapped. The text side is separate: tables pair bits with names, and FlagString walks
 * whichever table it is given, in table order. The tables are constexpr statics, so the spans
 * handed out stay valid for the whole run.
 */
#include "fuse/Log.h"

#include <sys/time.h>
#include <time.h>

#include <cstdio>
#include <mutex>

#include "fuse/Flags.h"

namespace fuse {
namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

// Guarded by sinkMutex; built on first use, so logging also works from initialisers in other
// source files.
LogSink& sink() {
    static LogSink s;
    return s;
}

}  // namespace

void LogLine(std::string_view line) {
    // The lock is held while the sink runs and the mutex is not recursive, so a sink must not call
    // LogLine or SetLogSink itself.
    std::lock_guard lock(sinkMutex());
    if (sink()) {
        sink()(line);
        return;
    }
    timeval tv{};
    gettimeofday(&tv, nullptr);
    tm local{};
    localtime_r(&tv.tv_sec, &local);
    char stamp[40];
    strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
    // A string_view need not end in a zero byte, hence the explicit length. Microseconds are
    // padded to six digits, so 42 prints as .000042.
    std::fprintf(stderr, "%s.%06ld %.*s\n", stamp, static_cast<long>(tv.tv_usec),
                 static_cast<int>(line.size()), line.data());
}

LogSink SetLogSink(LogSink s) {
    std::lock_guard lock(sinkMutex());
    LogSink old = std::move(sink());
    sink() = std::move(s);
    return old;
}

std::string Quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    // Taken as unsigned so that bytes from 0x80 up, such as UTF-8 sequences, do not compare below
    // 0x20 and pass through unchanged.
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\a': out += "\\a"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\v': out += "\\v"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    // Always two hex digits: byte 0x01 becomes \x01.
                    out += fmt::format("\\x{:02x}", c);
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    out.push_back('"');
    return out;
}

// With OpenFlagNames, 0x8001 gives WRONLY,LARGEFILE. The fallback stands in when no name matched,
// and bits without a name follow in hex: 0x200000 with the fallback RDONLY gives RDONLY,0x200000.
std::string FlagString(std::span<const FlagName> names, uint64_t value,
                       std::string_view fallback) {
    std::string out;
    bool any = false;
    for (const auto& n : names) {
        // All bits of an entry must be set, and an entry of zero would otherwise match any value.
        // Matched bits are cleared, so 0x101000 prints SYNC and not DSYNC as well; wider entries
        // therefore go before the entries they contain.
        if ((value & n.bit) == n.bit && n.bit != 0) {
            value &= ~n.bit;
            if (any) {
                out.push_back(',');
            }
            out += n.name;
            any = true;
        }
    }
    if (!any && !fallback.empty()) {
        out += fallback;
        any = true;
    }
    if (value != 0) {
        if (any) {
            out.push_back(',');
        }
        out += fmt::format("0x{:x}", value);
    }
    return out;
}

std::span<const FlagName> OpenFlagNames() {
    // Linux open(2) values; O_SYNC includes O_DSYNC, so it is listed first.
    static constexpr FlagName kNames[] = {
        {0x101000, "SYNC"},  {0x1, "WRONLY"},     {0x2, "RDWR"},      {0x800, "NONBLOCK"},
        {0x400, "APPEND"},   {0x2000, "ASYNC"},   {0x1000, "DSYNC"},  {0x40, "CREAT"},
        {0x200, "TRUNC"},    {0x80, "EXCL"},      {0x100, "NOCTTY"},  {0x10000, "DIRECTORY"},
        {0x20000, "NOFOLLOW"}, {0x80000, "CLOEXEC"}, {0x8000, "LARGEFILE"},
        {0x4000, "DIRECT"},  {0x40000, "NOATIME"}};
    return kNames;
}

std::span<const FlagName> ReleaseFlagNames() {
    static constexpr FlagName kNames[] = {{0x1, "FLUSH"}};
    return kNames;
}

std::span<const FlagName> OpenReplyFlagNames() {
    static constexpr FlagName kNames[] = {
        {0x1, "DIRECT"}, {0x2, "CACHE"}, {0x4, "NONSEEK"}, {0x8, "CACHE_DIR"}, {0x10, "STREAM"}};
    return kNames;
}

std::span<const FlagName> AccessMaskNames() {
    static constexpr FlagName kNames[] = {{0x1, "x"}, {0x2, "w"}, {0x4, "r"}};
    return kNames;
}

std::span<const FlagName> ReadFlagNames() {
    static constexpr FlagName kNames[] = {{0x2, "LOCKOWNER"}};
    return kNames;
}

std::span<const FlagName> WriteFlagNames() {
    static constexpr FlagName kNames[] = {{0x1, "CACHE"}, {0x2, "LOCKOWNER"}};
    return kNames;
}

std::span<const FlagName> InitFlagNames() {
    // Bits 29 to 31 mean other things to Linux and are never granted; they are shown by the
    // names Linux gives them.
    static constexpr FlagName kNames[] = {
        {0x1, "ASYNC_READ"},          {0x2, "POSIX_LOCKS"},
        {0x4, "FILE_OPS"},            {0x8, "ATOMIC_O_TRUNC"},
        {0x10, "EXPORT_SUPPORT"},     {0x20, "BIG_WRITES"},
        {0x40, "DONT_MASK"},          {0x80, "SPLICE_WRITE"},
        {0x100, "SPLICE_MOVE"},       {0x200, "SPLICE_READ"},
        {0x400, "FLOCK_LOCKS"},       {0x800, "IOCTL_DIR"},
        {0x1000, "AUTO_INVAL_DATA"},  {0x2000, "READDIRPLUS"},
        {0x4000, "READDIRPLUS_AUTO"}, {0x8000, "ASYNC_DIO"},
        {0x10000, "WRITEBACK_CACHE"}, {0x20000, "NO_OPEN_SUPPORT"},
        {0x40000, "PARALLEL_DIROPS"}, {0x80000, "HANDLE_KILLPRIV"},
        {0x100000, "POSIX_ACL"},      {0x200000, "ABORT_ERROR"},
        {0x400000, "MAX_PAGES"},      {0x800000, "CACHE_SYMLINKS"},
        {0x1000000, "NO_OPENDIR_SUPPORT"}, {0x2000000, "EXPLICIT_INVAL_DATA"},
        {0x4000000, "MAP_ALIGNMENT"}, {0x8000000, "SUBMOUNTS"},
        {0x10000000, "HANDLE_KILLPRIV_V2"}, {0x20000000, "SETXATTR_EXT"},
        {0x40000000, "INIT_EXT"},     {0x80000000, "INIT_RESERVED"}};
    return kNames;
}

}  // namespace fuse
